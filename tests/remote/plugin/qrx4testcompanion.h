#ifndef TESTS_REMOTE_PLUGIN_QRX4TESTCOMPANION_H
#define TESTS_REMOTE_PLUGIN_QRX4TESTCOMPANION_H

// A library that a test plug-in needs, found beside the plug-in.
extern "C" __attribute__((visibility("default"))) const char* QRX4TestCompanionWord();

#endif
