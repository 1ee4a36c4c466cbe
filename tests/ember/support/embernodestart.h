#pragma once

#include <memory>

class FakeHW;
class Nmos;

// The node controller over `hw` (configured as the fake card of the Ember+
// tests: `videoSenders` video senders, `videoReceivers` video receivers, two
// audio and two anc of each) with its Ember+ provider switched on through the
// test hook on a free port of 127.0.0.1. `hw` must outlive the node. Null
// when the provider does not listen.
std::unique_ptr<Nmos> startEmberNode(FakeHW* hw, int videoSenders, int videoReceivers);
