#pragma once

class FakeHW;

// Gives the fake one card the way the harness node and the API tests see it:
// per kind `streams` video/audio/anc streams whose two legs are both set up
// (leg 1 enabled only with `dualPath`), port addresses, interface names.
// Addresses: the card's port of leg L is 192.168.10L.(10 + card); leg L of
// stream S of format F sends from that address, port 50F0+S, to 239.F.L.S
// port 50F0+S.
void configureFakeCard(FakeHW* hw, int card, int streams, bool dualPath);
