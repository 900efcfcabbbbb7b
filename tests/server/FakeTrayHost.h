/*
 * Plays a panel's tray host on a given session bus. It connects to that bus, exports an object at
 * /StatusNotifierWatcher with the watcher interface and claims the watcher's name. When a program
 * calls RegisterStatusNotifierItem, on_call records the caller's unique name and item path.
 * item_property, menu_entries and click then call that item. Everything runs on the default main
 * context, so iterate_until must be pumped for the name claim, registrations and replies to
 * arrive.
 */
#pragma once

// A stand-in for a panel's tray host: owns org.kde.StatusNotifierWatcher on a session bus,
// records the items that register and lets a test read an item's properties and click its
// menu entries the way a panel does (com.canonical.dbusmenu). Runs on the test's main
// context: call `iterate` (or a loop) while waiting.
#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class FakeTrayHost {
public:
    // `bus_address`: the bus to serve on (a PrivateSessionBus).
    explicit FakeTrayHost(const std::string& bus_address) {
        // Authenticating as a message-bus client gives the connection a unique name so it can own
        // names. If connecting fails, the constructor stops here and owned() never turns true.
        connection_ = g_dbus_connection_new_for_address_sync(
            bus_address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (connection_ == nullptr) return;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        // Method calls go to on_call and property reads to on_property. No property is writable,
        // so there is no setter.
        static const GDBusInterfaceVTable vtable = {&FakeTrayHost::on_call, &FakeTrayHost::on_property, nullptr, {}};
        object_ = g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher", node->interfaces[0],
                                                    &vtable, this, nullptr, nullptr);
        // The registration keeps its own reference to the interface info, so the parsed node can
        // be released.
        g_dbus_node_info_unref(node);
        // The acquired callback runs from the main context once the bus grants the name. owned()
        // therefore turns true only while iterate_until pumps, not here.
        owner_ = g_bus_own_name_on_connection(
            connection_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, gpointer self) { static_cast<FakeTrayHost*>(self)->owned_ = true; },
            nullptr, this, nullptr);
    }
    // Tears down in reverse order: the name, then the object, then the connection.
    ~FakeTrayHost() {
        if (owner_ != 0) g_bus_unown_name(owner_);
        if (object_ != 0) g_dbus_connection_unregister_object(connection_, object_);
        if (connection_ != nullptr) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }
    // Not copyable: the registered object and the name callback hold `this` as user data.
    FakeTrayHost(const FakeTrayHost&) = delete;
    FakeTrayHost& operator=(const FakeTrayHost&) = delete;

    bool owned() const { return owned_; }
    bool item_registered() const { return !item_bus_name_.empty(); }

    // Runs the default main context until `done` or the time is up.
    static bool iterate_until(const std::function<bool()>& done, double seconds = 10.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Each round drains every pending event without blocking. It sleeps 10 ms only if the
        // condition is still unmet, then checks once more at the end so a last-moment success
        // counts.
        while (!done() && std::chrono::steady_clock::now() < end) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            if (!done()) g_usleep(10 * 1000);
        }
        return done();
    }

    // A string property of the registered item ("Title", "IconName", "Menu").
    std::string item_property(const char* name) {
        // Properties.Get answers (v). The value is unboxed and read as a string, so only
        // string-typed properties fit.
        GVariant* reply = call(item_bus_name_, item_path_, "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        // Empty when the call failed or timed out.
        if (reply == nullptr) return {};
        GVariant* boxed = nullptr;
        g_variant_get(reply, "(v)", &boxed);
        std::string value = g_variant_get_string(boxed, nullptr);
        g_variant_unref(boxed);
        g_variant_unref(reply);
        return value;
    }

    // The labels of the item's top menu, separators as "-", in order; with their ids.
    std::vector<std::pair<int, std::string>> menu_entries() {
        std::vector<std::pair<int, std::string>> entries;
        std::string menu = item_property("Menu");
        if (menu.empty()) return entries;
        // Depth 1 from root id 0, with an empty property filter, returns the root and its direct
        // children with all their properties.
        GVariant* reply = call(item_bus_name_, menu, "com.canonical.dbusmenu", "GetLayout",
                               g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(nullptr, 0)));
        if (reply == nullptr) return entries;
        guint revision = 0;
        GVariant* layout = nullptr;
        // The reply is (revision, layout). A layout is (id, properties, children), and each child
        // is a variant boxing a layout of the same shape.
        g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
        GVariant* children = g_variant_get_child_value(layout, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            gint32 id = 0;
            GVariant* props = nullptr;
            g_variant_get_child(child, 0, "i", &id);
            props = g_variant_get_child_value(child, 1);
            const gchar* label = nullptr;
            const gchar* type = nullptr;
            g_variant_lookup(props, "label", "&s", &label);
            g_variant_lookup(props, "type", "&s", &type);
            // Separators are known by their type. An entry without a label becomes an empty
            // string.
            bool separator = type != nullptr && std::string(type) == "separator";
            entries.emplace_back(id, separator ? "-" : (label ? label : ""));
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(layout);
        g_variant_unref(reply);
        return entries;
    }

    // Clicks a menu entry as a panel does. An entry that ends the item's program may end
    // it before it replies, so the reply is not waited for.
    void click(int id) {
        std::string menu = item_property("Menu");
        // The Event arguments are the id, "clicked", an int32 0 as data and a timestamp of 0.
        g_dbus_connection_call(connection_, item_bus_name_.c_str(), menu.c_str(), "com.canonical.dbusmenu", "Event",
                               g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }

private:
    // Only the two register methods and three read-only properties are served. The signals are
    // declared, but this class never emits them.
    static constexpr const char* kInterface =
        "<node><interface name='org.kde.StatusNotifierWatcher'>"
        "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
        "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
        "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
        "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
        "<property name='ProtocolVersion' type='i' access='read'/>"
        "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
        "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
        "<signal name='StatusNotifierHostRegistered'/>"
        "</interface></node>";

    GVariant* call(const std::string& bus_name, const std::string& path, const char* interface, const char* method,
                   GVariant* parameters) {
        // Asynchronous, so that the item's process can call back into this one meanwhile.
        GVariant* result = nullptr;
        bool finished = false;
        // The callback writes the reply and a done flag through this block on call's stack.
        struct Pending {
            GVariant** result;
            bool* finished;
        } pending{&result, &finished};
        g_dbus_connection_call(
            connection_, bus_name.c_str(), path.c_str(), interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* res, gpointer data) {
                auto* p = static_cast<Pending*>(data);
                *p->result = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, nullptr);
                *p->finished = true;
            },
            &pending);
        // 6 s is longer than the 5000 ms call timeout, so the call normally finishes first, with
        // either a reply or a timeout error that gives null.
        iterate_until([&] { return finished; }, 6.0);
        return result;
    }

    static void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeTrayHost*>(data);
        // Only item registration is recorded; RegisterStatusNotifierHost just gets an empty reply.
        if (std::string(method) == "RegisterStatusNotifierItem") {
            const gchar* service = nullptr;
            g_variant_get(parameters, "(&s)", &service);
            // The item names its object path (or its bus name, then the path is the usual one).
            self->item_bus_name_ = sender;
            // An argument like "/some/path" becomes the path; a bus name leaves
            // /StatusNotifierItem. Either way, calls go to the sender's unique name.
            self->item_path_ = (service != nullptr && service[0] == '/') ? service : "/StatusNotifierItem";
        }
        // A null value sends an empty reply, which fits methods with no out arguments.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError**, gpointer data) {
        auto* self = static_cast<FakeTrayHost*>(data);
        std::string property = name;
        // Always reports a registered host, and protocol version 0.
        if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
        if (property == "ProtocolVersion") return g_variant_new_int32(0);
        // RegisteredStatusNotifierItems: an empty list before any registration, else the one
        // recorded sender.
        const gchar* none[] = {nullptr};
        const gchar* one[] = {self->item_bus_name_.c_str(), nullptr};
        return g_variant_new_strv(self->item_bus_name_.empty() ? none : one, -1);
    }

    GDBusConnection* connection_ = nullptr;
    // Registration id of the watcher object; 0 if never registered.
    guint object_ = 0;
    // Name-ownership id; 0 if the connection failed.
    guint owner_ = 0;
    bool owned_ = false;
    // Unique bus name of the last item to register; item_registered() is false while it is empty.
    std::string item_bus_name_;
    // Object path of that item, used for its property reads.
    std::string item_path_;
};

}  // namespace testing_support
