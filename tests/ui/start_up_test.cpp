// The program refuses to start, in the user's language and with exit code 1, when the window
// cannot be shown: no display at all, or a platform plugin that cannot be loaded.

#include "ui/start_up.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace tessvane {
namespace {

struct Outcome {
    int exit_code;
    QString error;
};

// The environment of the test with a settings folder of its own, never the user's.
QProcessEnvironment own_environment(const QTemporaryDir& config) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    return environment;
}

Outcome run_window_program(const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSVANE_WINDOW_EXE), QStringList());
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

TEST(StartUp, WithoutADisplayTheProgramSaysSoAndEnds) {
    const QTemporaryDir config;
    QProcessEnvironment environment = own_environment(config);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    const Outcome outcome = run_window_program(environment);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("无法启动：没有可用的图形显示")))
        << outcome.error.toStdString();
}

// A display that is set but does not answer: Qt would abort with its own English message.
TEST(StartUp, ADisplayThatDoesNotAnswerIsReportedInTheUsersLanguage) {
    const QTemporaryDir config;
    QProcessEnvironment environment = own_environment(config);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":93"));
    environment.insert(QStringLiteral("XAUTHORITY"), config.path() + QStringLiteral("/none"));
    const Outcome outcome = run_window_program(environment);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(
        outcome.error.startsWith(QStringLiteral("无法启动：无法连接图形显示（DISPLAY=:93）")))
        << outcome.error.toStdString();
    EXPECT_FALSE(outcome.error.contains(QStringLiteral("This application failed")))
        << outcome.error.toStdString();
}

TEST(StartUp, AMissingPlatformPluginIsNamed) {
    const QTemporaryDir config;
    QProcessEnvironment environment = own_environment(config);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuchplatform"));
    const Outcome outcome = run_window_program(environment);
    EXPECT_EQ(outcome.exit_code, 1);
    const QStringList lines = outcome.error.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("缺少运行依赖：Qt 平台插件 nosuchplatform"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("请确认")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("已正确安装或打包。")));
}

TEST(StartUp, TheOffscreenPlatformShowsTheWindowUntilItIsClosed) {
    const QTemporaryDir config;
    QProcessEnvironment environment = own_environment(config);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSVANE_WINDOW_EXE), QStringList());
    ASSERT_TRUE(process.waitForStarted());
    // The event loop runs: the program is still there after a second.
    EXPECT_FALSE(process.waitForFinished(1000));
    process.terminate();
    process.waitForFinished(10000);
}

TEST(StartUp, FilesGivenToTheProgramBecomeItsSources) {
    const QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("报告.pdf"));
    QFile(doc).open(QIODevice::WriteOnly);
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(ui::sources_from_arguments({"tessvane", "报告.pdf", "--unknown-option",
                                          dir.filePath("missing.pdf"), dir.path()}),
              (QStringList{doc, dir.path()}));
    EXPECT_TRUE(ui::sources_from_arguments({"tessvane"}).isEmpty());
    QDir::setCurrent(before);
}

} // namespace
} // namespace tessvane
