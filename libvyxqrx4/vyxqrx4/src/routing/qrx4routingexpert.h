#ifndef VYXQRX4_SRC_ROUTING_QRX4ROUTINGEXPERT_H
#define VYXQRX4_SRC_ROUTING_QRX4ROUTINGEXPERT_H

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "vyxbase/system/vyxlock.h"
#include "vyxbase/system/vyxsharedinstance.h"
#include "vyxqrx4/src/vocab/qrx4channeldefines.h"
#include "vyxqrx4/src/vocab/qrx4routingtypes.h"

class RoutingExpert;

// The counted holder of the shared routing expert.
typedef VYXSharedHolder<RoutingExpert> RoutingExpertHolder;

// The card's fixed routing fabric: crosspoint names and the relations between
// crosspoints, widgets, widget types and channels, the same for every model.
// Built whole by the constructor and only read afterwards; one instance per
// process, shared through GetInstance.
class RoutingExpert {
public:
    typedef std::map<std::string, QRX4InputCrosspointID> StrToInputXpt;
    typedef std::map<QRX4InputCrosspointID, std::string> InputXptToStr;
    typedef std::multimap<QRX4InputCrosspointID, QRX4WidgetID> InputXptToWidgets;
    typedef std::map<std::string, QRX4OutputCrosspointID> StrToOutputXpt;
    typedef std::map<QRX4OutputCrosspointID, std::string> OutputXptToStr;
    typedef std::multimap<QRX4OutputCrosspointID, QRX4WidgetID> OutputXptToWidgets;
    typedef std::multimap<QRX4WidgetID, QRX4OutputCrosspointID> WidgetToOutputXpts;
    typedef std::multimap<QRX4WidgetID, QRX4InputCrosspointID> WidgetToInputXpts;
    typedef std::multimap<QRX4WidgetID, QRX4Channel> WidgetToChannel;
    typedef std::multimap<QRX4WidgetID, QRX4WidgetType> WidgetToWidgetType;
    typedef std::set<QRX4WidgetType> WidgetTypeSet;

    // A reference to the current holder (its count raised by one); with
    // create set, the instance is built first when there is none. The caller
    // gives the reference back with Release. The instance is absent only when
    // none exists and create was false.
    static RoutingExpertHolder* GetInstance(bool create = true);
    // Gives one reference back: a count of 0 stays; the last one destroys the
    // instance and frees the holder.
    static void Release(RoutingExpertHolder* holder);

    // Builds every table, then counts and logs the new instance.
    RoutingExpert();
    ~RoutingExpert();

    // The queries; none fails or logs. Out sets are emptied first.
    bool GetWidgetInputs(QRX4WidgetID widget, QRX4InputCrosspointSet& outInputs) const;
    bool GetWidgetsForOutput(QRX4OutputCrosspointID output, QRX4WidgetSet& outWidgets) const;
    // Some widget produces the output.
    bool IsOutputXptValid(QRX4OutputCrosspointID output) const;
    // The lowest-numbered widget of the type serving the channel; 117 when none.
    QRX4WidgetID GetWidgetForChannelAndType(QRX4WidgetType type, QRX4Channel channel) const;

    // The tables, complete once the constructor returns and never changed after.
    const StrToInputXpt& GetStrToInputXptMap() const { return StrToInputXptMap; }
    const InputXptToStr& GetInputXptToStrMap() const { return InputXptToStrMap; }
    const InputXptToWidgets& GetInputXptToWidgetsMMap() const { return InputXptToWidgetsMMap; }
    const StrToOutputXpt& GetStrToOutputXptMap() const { return StrToOutputXptMap; }
    const OutputXptToStr& GetOutputXptToStrMap() const { return OutputXptToStrMap; }
    const OutputXptToWidgets& GetOutputXptToWidgetsMMap() const { return OutputXptToWidgetsMMap; }
    const WidgetToOutputXpts& GetWidgetToOutputXptsMMap() const { return WidgetToOutputXptsMMap; }
    const WidgetToInputXpts& GetWidgetToInputXptsMMap() const { return WidgetToInputXptsMMap; }
    const WidgetToChannel& GetWidgetToChannelMMap() const { return WidgetToChannelMMap; }
    const WidgetToWidgetType& GetWidgetToWidgetTypeMMap() const { return WidgetToWidgetTypeMMap; }
    const QRX4InputCrosspointSet& GetRGBOnlyInputXpts() const { return RGBOnlyInputXpts; }
    const QRX4InputCrosspointSet& GetYUVOnlyInputXpts() const { return YUVOnlyInputXpts; }
    const QRX4InputCrosspointSet& GetKeyInputXpts() const { return KeyInputXpts; }
    const WidgetTypeSet& GetSDIWidgetTypes() const { return SDIWidgetTypes; }
    const WidgetTypeSet& GetSDI3GWidgetTypes() const { return SDI3GWidgetTypes; }
    const WidgetTypeSet& GetSDI12GWidgetTypes() const { return SDI12GWidgetTypes; }
    const WidgetTypeSet& GetSDIInWidgetTypes() const { return SDIInWidgetTypes; }
    const WidgetTypeSet& GetSDIOutWidgetTypes() const { return SDIOutWidgetTypes; }
    const WidgetTypeSet& GetDualLinkWidgetTypes() const { return DualLinkWidgetTypes; }
    const WidgetTypeSet& GetDualLinkInWidgetTypes() const { return DualLinkInWidgetTypes; }
    const WidgetTypeSet& GetDualLinkOutWidgetTypes() const { return DualLinkOutWidgetTypes; }
    const WidgetTypeSet& GetHDMIWidgetTypes() const { return HDMIWidgetTypes; }
    const WidgetTypeSet& GetHDMIInWidgetTypes() const { return HDMIInWidgetTypes; }
    const WidgetTypeSet& GetHDMIOutWidgetTypes() const { return HDMIOutWidgetTypes; }
    const WidgetTypeSet& GetAnalogWidgetTypes() const { return AnalogWidgetTypes; }

private:
    RoutingExpert(const RoutingExpert&) = delete;
    RoutingExpert& operator=(const RoutingExpert&) = delete;

    // The construction steps, in this order.
    void InitInputXptNames();
    void InitOutputXptNames();
    void InitInputXptRelations();
    void InitOutputXptRelations();
    void InitWidgetChannels();
    void InitWidgetTypes();

    // Guards every container below; recursive, as the channel lookup of
    // GetWidgetForChannelAndType takes it a second time.
    mutable VYXLock mLock;
    StrToInputXpt StrToInputXptMap;
    InputXptToStr InputXptToStrMap;
    InputXptToWidgets InputXptToWidgetsMMap;
    StrToOutputXpt StrToOutputXptMap;
    OutputXptToStr OutputXptToStrMap;
    OutputXptToWidgets OutputXptToWidgetsMMap;
    WidgetToOutputXpts WidgetToOutputXptsMMap;
    WidgetToInputXpts WidgetToInputXptsMMap;
    WidgetToChannel WidgetToChannelMMap;
    WidgetToWidgetType WidgetToWidgetTypeMMap;
    QRX4InputCrosspointSet RGBOnlyInputXpts;
    QRX4InputCrosspointSet YUVOnlyInputXpts;
    QRX4InputCrosspointSet KeyInputXpts;
    WidgetTypeSet SDIWidgetTypes;
    WidgetTypeSet SDI3GWidgetTypes;
    WidgetTypeSet SDI12GWidgetTypes;
    WidgetTypeSet SDIInWidgetTypes;
    WidgetTypeSet SDIOutWidgetTypes;
    WidgetTypeSet DualLinkWidgetTypes;
    WidgetTypeSet DualLinkInWidgetTypes;
    WidgetTypeSet DualLinkOutWidgetTypes;
    WidgetTypeSet HDMIWidgetTypes;
    WidgetTypeSet HDMIInWidgetTypes;
    WidgetTypeSet HDMIOutWidgetTypes;
    WidgetTypeSet AnalogWidgetTypes;
};

#endif
