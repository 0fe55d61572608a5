// The window's tests share one application object, as the program has one.

#include <gtest/gtest.h>

#include <QByteArray>

#include "Application.h"

int main(int argc, char** argv)
{
    // Headless wherever the tests run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    platform::TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("NFS:PU - Quendrix"));
    return RUN_ALL_TESTS();
}
