/*
 * Speaks to the AT-SPI accessibility bus at a given address as a screen reader would: on
 * construction it registers for focus-state events and appends each newly focused object's bus
 * name and path to focused. The query methods send blocking D-Bus calls to such objects: property
 * reads the Accessible interface's properties, role asks GetRole, parent unpacks the reference
 * held in the Parent property, and press invokes an action. The connection is opened under a fixed
 * name and closed by that name in the destructor.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

namespace tovr::test {

// One accessible object as an AT-SPI client reaches it: the bus name of its application and
// its path there.
struct Accessible {
    QString service, path;
};

// A screen reader's side of the accessibility bus, as Orca has it: it asks to hear focus
// changes, and asks the application about what it is told of.
class AtspiClient : public QObject {
    Q_OBJECT
public:
    explicit AtspiClient(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, "tovr-atspi-client")) {
        auto listen =
            QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                           "org.a11y.atspi.Registry", "RegisterEvent");
        listen << QString("object:state-changed:focused");
        bus_.call(listen);
        // Empty service and path match StateChanged from any application and any object.
        bus_.connect({}, {}, "org.a11y.atspi.Event.Object", "StateChanged", this,
                     SLOT(stateChanged(QDBusMessage)));
    }
    ~AtspiClient() override { QDBusConnection::disconnectFromBus("tovr-atspi-client"); }

    // Filled in arrival order by stateChanged and never cleared, so the last entry is the latest
    // focus.
    QList<Accessible> focused;

    QVariant property(const Accessible& object, const QString& name) const {
        auto get = QDBusMessage::createMethodCall(object.service, object.path,
                                                  "org.freedesktop.DBus.Properties", "Get");
        get << QString("org.a11y.atspi.Accessible") << name;
        // A failed call gives an empty argument list, so the result is an invalid QVariant rather
        // than an error.
        return bus_.call(get).arguments().value(0).value<QDBusVariant>().variant();
    }
    uint role(const Accessible& object) const {
        return bus_
            .call(QDBusMessage::createMethodCall(object.service, object.path,
                                                 "org.a11y.atspi.Accessible", "GetRole"))
            .arguments()
            .value(0)
            .toUInt();
    }
    Accessible parent(const Accessible& object) const {
        const auto reference = property(object, "Parent").value<QDBusArgument>();
        Accessible up;
        QDBusObjectPath path;
        reference.beginStructure();
        // The reference is a structure of bus name then object path, read in that order.
        reference >> up.service >> path;
        reference.endStructure();
        up.path = path.path();
        return up;
    }
    void press(const Accessible& object) const {
        auto act = QDBusMessage::createMethodCall(object.service, object.path,
                                                  "org.a11y.atspi.Action", "DoAction");
        // Action index 0, the object's first action.
        act << 0;
        bus_.call(act);
    }

private Q_SLOTS:
    void stateChanged(const QDBusMessage& event) {
        // Argument 0 names the state and argument 1 holds its new value; only gaining focus is
        // recorded, with the signal's sender and path naming the object.
        if (event.arguments().value(0).toString() == "focused" &&
            event.arguments().value(1).toInt() == 1)
            focused << Accessible{event.service(), event.path()};
    }

private:
    QDBusConnection bus_;
};

} // namespace tovr::test
