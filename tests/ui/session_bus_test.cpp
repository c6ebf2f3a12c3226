// The launcher progress and the notifications on a private session bus: a real dbus-daemon, a
// listener for the launcher signal and a stand-in notification service, both our own objects
// on their own connection. And the rule that decides whether a bus is tried at all.

#include "support/test_dir.h"
#include "ui/session_bus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <functional>

namespace tessvane {
namespace {

// The decision looks at presence alone. An address counts even though nothing listens at it, and
// an empty runtime folder does not count until an entry named bus appears in it.
TEST(SessionBus, IsTriedOnlyWhenItsAddressOrSocketIsThere) {
    test::TestDir dir;
    const QString runtime = QString::fromStdString(dir.path().string());
    EXPECT_FALSE(ui::session_bus_expected({}, {}));
    EXPECT_FALSE(ui::session_bus_expected({}, runtime)); // no "bus" socket in it
    EXPECT_TRUE(ui::session_bus_expected(QStringLiteral("unix:path=/nonexistent"), {}));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. A plain file is enough here, since no connection is attempted.
    QFile(runtime + QStringLiteral("/bus")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(ui::session_bus_expected({}, runtime));
}

// Records the launcher signals it hears.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    // One entry per signal, holding two values: the application address, then the property map.
    QList<QList<QVariant>> heard;
public slots:
    // The parameter types must agree with the SLOT text in the connect call, which is matched at
    // run time and not by the compiler.
    void update(const QString& app, const QVariantMap& properties) {
        heard.append({app, properties});
    }
};

// Answers Notify calls like a notification service and records them.
class NotificationService : public QDBusVirtualObject {
public:
    QList<QDBusMessage> calls;
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells QtDBus that the message was dealt with; otherwise it would answer the
    // caller with an error. The reply carries an unsigned number because Notify returns the
    // notification's id in that type.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.append(message);
        connection.send(message.createReply(QVariant::fromValue(7U)));
        return true;
    }
};

// Starts a bus daemon for each test and ends it afterwards, so the desktop's own session bus is
// never touched. The tests connect to its address under the names sender and receiver, two
// separate connections, so that messages really travel through the daemon.
class PrivateBus : public ::testing::Test {
protected:
    QProcess daemon;
    QString address;

    void SetUp() override {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) {
            // Skipping here leaves out the test body, but TearDown still runs and has to cope with
            // a daemon that was never started.
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // Without forking, the daemon stays the direct child of this process, so killing it in
        // TearDown reaches the right process. It prints its address to standard output, which is
        // where the next steps read it.
        daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(5000));
        ASSERT_TRUE(daemon.waitForReadyRead(5000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        // QtDBus keeps connections by name for the whole process. Dropping them lets the next test
        // use the same names for a new daemon instead of getting the old connection back.
        QDBusConnection::disconnectFromBus(QStringLiteral("sender"));
        QDBusConnection::disconnectFromBus(QStringLiteral("receiver"));
        daemon.kill();
        daemon.waitForFinished(5000);
    }

    // Waiting runs the event loop, which is what delivers the signals and calls to the objects
    // here. The condition is asked once more after the deadline, so a result that arrives during
    // the last wait still counts.
    static bool wait_for(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000) {
            QTest::qWait(10);
        }
        return done();
    }
};

TEST_F(PrivateBus, TheLauncherHearsProgressAndItsEnd) {
    QDBusConnection receiver = QDBusConnection::connectToBus(address, QStringLiteral("receiver"));
    QDBusConnection sender = QDBusConnection::connectToBus(address, QStringLiteral("sender"));
    ASSERT_TRUE(receiver.isConnected());
    ASSERT_TRUE(sender.isConnected());
    LauncherListener listener;
    // The empty service and path match any sender and any object, so the listener filters by
    // interface and signal name alone.
    ASSERT_TRUE(receiver.connect({}, {}, QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                 QStringLiteral("Update"), &listener,
                                 SLOT(update(QString, QVariantMap))));
    // The match rule reaches the bus daemon on its own; one call answered on the same connection
    // comes after it, so no signal sent from here on can miss the listener.
    ASSERT_TRUE(receiver.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));

    ui::send_launcher_progress(sender, QStringLiteral("com.quorvin.Tessvane"), 0.375);
    ui::send_launcher_progress(sender, QStringLiteral("com.quorvin.Tessvane"), std::nullopt);
    // Both signals come from one connection and so arrive in the order sent: entry 0 is the
    // progress, entry 1 its end.
    ASSERT_TRUE(wait_for([&] { return listener.heard.size() == 2; }));

    EXPECT_EQ(listener.heard[0][0].toString(),
              QStringLiteral("application://com.quorvin.Tessvane.desktop"));
    const QVariantMap during = listener.heard[0][1].toMap();
    EXPECT_DOUBLE_EQ(during.value(QStringLiteral("progress")).toDouble(), 0.375);
    EXPECT_TRUE(during.value(QStringLiteral("progress-visible")).toBool());
    const QVariantMap after = listener.heard[1][1].toMap();
    EXPECT_FALSE(after.value(QStringLiteral("progress-visible")).toBool());
}

TEST_F(PrivateBus, ANotificationReachesTheServiceAndNothingWaitsWithoutOne) {
    QDBusConnection sender = QDBusConnection::connectToBus(address, QStringLiteral("sender"));
    ASSERT_TRUE(sender.isConnected());

    // No notification service on the bus: sending returns at once and nothing fails.
    QElapsedTimer clock;
    clock.start();
    ui::send_notification(sender, QStringLiteral("Tessvane"),
                          QStringLiteral("com.quorvin.Tessvane"), QStringLiteral("无人接收"),
                          QStringLiteral("…"));
    EXPECT_LT(clock.elapsed(), 1000);

    QDBusConnection receiver = QDBusConnection::connectToBus(address, QStringLiteral("receiver"));
    NotificationService service;
    ASSERT_TRUE(
        receiver.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service));
    ASSERT_TRUE(receiver.registerService(QStringLiteral("org.freedesktop.Notifications")));

    ui::send_notification(
        sender, QStringLiteral("Tessvane"), QStringLiteral("com.quorvin.Tessvane"),
        QStringLiteral("Tessvane · 已完成"), QStringLiteral("成功 3 个，失败 0 个，输出 5 张图片"));
    // Exactly one call is expected: the notification sent before the service existed must not turn
    // up later.
    ASSERT_TRUE(wait_for([&] { return service.calls.size() == 1; }));
    const QDBusMessage call = service.calls[0];
    EXPECT_EQ(call.interface(), QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_EQ(call.member(), QStringLiteral("Notify"));
    // Eight complete types: s, u, s, s, s, as, a{sv} and i. That is the argument count asserted
    // below, before the list is indexed.
    EXPECT_EQ(call.signature(), QStringLiteral("susssasa{sv}i"));
    const QList<QVariant> args = call.arguments();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), QStringLiteral("Tessvane"));
    EXPECT_EQ(args[3].toString(), QStringLiteral("Tessvane · 已完成"));
    EXPECT_EQ(args[4].toString(), QStringLiteral("成功 3 个，失败 0 个，输出 5 张图片"));
    // The service was declared after the connection and is destroyed before it, so the connection
    // must let go of the object first.
    receiver.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

} // namespace
} // namespace tessvane

#include "session_bus_test.moc"
