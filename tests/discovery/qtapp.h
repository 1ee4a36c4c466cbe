#pragma once
// The discovery tests need one QCoreApplication for signals, sockets and
// lookups; made on first use on the test thread and kept for the run.
class QCoreApplication;
QCoreApplication* testApp();
