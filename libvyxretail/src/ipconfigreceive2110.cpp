#include "libvyxretail/src/ipconfigreceive2110.h"

int IpConfigReceive2110::activeLink(int entry) const
{
    for (int link = 0; link < kLinkCount; ++link)
        if (value(entry, IpConfig2110Field::LinkEnable, link) != 0)
            return link;
    return 0;
}
