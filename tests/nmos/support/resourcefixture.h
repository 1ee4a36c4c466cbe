/*
 * Gives each test an empty resource list and a fake card whose clock starts at 1 s; a derived
 * SetUp() has to call this one before creating resources.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "nmos/resource.h"
#include "tests/nmos/support/fakehw.h"

// The resource list is process-wide: every test starts and ends with it empty.
class ResourceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApp();
        Resource::deleteAll();
        hw.setTimeNs(1000000000ull);  // "1:0"
    }
    void TearDown() override { Resource::deleteAll(); }

    static void ensureQtApp()
    {
        // Qt allows one application object, so an existing one is kept.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "nmos_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    FakeHW hw;
};
