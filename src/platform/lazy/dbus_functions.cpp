// libdbus: desktop notifications on the session bus. Opened on first use (see lazy_library.h).
#include <dbus/dbus.h>

#include <cstdarg>

#include "platform/lazy/lazy_library.h"

// Binds the generic forwarder to libdbus, so a table row gives only the signature, the call
// arguments and the failure value. The parentheses around params and args keep their commas inside
// one macro argument. Each row defines a function that dbus.h already declares, so a row whose
// types differ from the header does not compile. On failure only the return value is supplied:
// output parameters and any DBusError stay as the caller passed them.
#define WK_LAZY(ret, name, params, args, fallback) \
    WK_LAZY_FUNCTION(wk::lazy::Dbus(), ret, name, params, args, fallback)
// There is no failure value here: when the function cannot be found, the call does nothing.
#define WK_LAZY_VOID(name, params, args) WK_LAZY_VOID_FUNCTION(wk::lazy::Dbus(), name, params, args)

extern "C" {
// clang-format off
WK_LAZY(dbus_bool_t, dbus_bus_register, (DBusConnection* connection, DBusError* error), (connection, error), FALSE)
WK_LAZY(int, dbus_bus_request_name, (DBusConnection* connection, const char* name, unsigned int flags, DBusError* error), (connection, name, flags, error), -1)
WK_LAZY_VOID(dbus_connection_close, (DBusConnection* connection), (connection))
WK_LAZY_VOID(dbus_connection_flush, (DBusConnection* connection), (connection))
WK_LAZY(dbus_bool_t, dbus_connection_get_is_connected, (DBusConnection* connection), (connection), FALSE)
WK_LAZY(DBusConnection*, dbus_connection_open_private, (const char* address, DBusError* error), (address, error), nullptr)
WK_LAZY(DBusMessage*, dbus_connection_pop_message, (DBusConnection* connection), (connection), nullptr)
WK_LAZY(dbus_bool_t, dbus_connection_read_write, (DBusConnection* connection, int timeout_milliseconds), (connection, timeout_milliseconds), FALSE)
WK_LAZY(dbus_bool_t, dbus_connection_send, (DBusConnection* connection, DBusMessage* message, dbus_uint32_t* client_serial), (connection, message, client_serial), FALSE)
WK_LAZY(DBusMessage*, dbus_connection_send_with_reply_and_block, (DBusConnection* connection, DBusMessage* message, int timeout_milliseconds, DBusError* error), (connection, message, timeout_milliseconds, error), nullptr)
WK_LAZY_VOID(dbus_connection_set_exit_on_disconnect, (DBusConnection* connection, dbus_bool_t exit_on_disconnect), (connection, exit_on_disconnect))
WK_LAZY_VOID(dbus_connection_unref, (DBusConnection* connection), (connection))
WK_LAZY_VOID(dbus_error_free, (DBusError* error), (error))
WK_LAZY(dbus_bool_t, dbus_error_has_name, (const DBusError* error, const char* name), (error, name), FALSE)
WK_LAZY_VOID(dbus_error_init, (DBusError* error), (error))
WK_LAZY(dbus_bool_t, dbus_message_append_args_valist, (DBusMessage* message, int first_arg_type, va_list var_args), (message, first_arg_type, var_args), FALSE)
WK_LAZY(dbus_bool_t, dbus_message_get_args_valist, (DBusMessage* message, DBusError* error, int first_arg_type, va_list var_args), (message, error, first_arg_type, var_args), FALSE)
WK_LAZY(dbus_bool_t, dbus_message_is_method_call, (DBusMessage* message, const char* iface, const char* method), (message, iface, method), FALSE)
WK_LAZY(dbus_bool_t, dbus_message_iter_append_basic, (DBusMessageIter* iter, int type, const void* value), (iter, type, value), FALSE)
WK_LAZY(dbus_bool_t, dbus_message_iter_close_container, (DBusMessageIter* iter, DBusMessageIter* sub), (iter, sub), FALSE)
WK_LAZY_VOID(dbus_message_iter_init_append, (DBusMessage* message, DBusMessageIter* iter), (message, iter))
WK_LAZY(dbus_bool_t, dbus_message_iter_open_container, (DBusMessageIter* iter, int type, const char* contained_signature, DBusMessageIter* sub), (iter, type, contained_signature, sub), FALSE)
WK_LAZY(DBusMessage*, dbus_message_new_method_call, (const char* bus_name, const char* path, const char* iface, const char* method), (bus_name, path, iface, method), nullptr)
WK_LAZY(DBusMessage*, dbus_message_new_method_return, (DBusMessage* method_call), (method_call), nullptr)
WK_LAZY_VOID(dbus_message_unref, (DBusMessage* message), (message))
WK_LAZY(dbus_bool_t, dbus_threads_init_default, (), (), FALSE)
// clang-format on

}  // extern "C"

// The variadic ones go through their va_list forms.
extern "C" dbus_bool_t dbus_message_append_args(DBusMessage* message, int first_arg_type, ...) {
    // C and C++ cannot pass a "..." on to another variadic function, so the arguments travel as a
    // va_list.
    va_list ap;
    // The list begins after first_arg_type, which is therefore passed separately. For a call with
    // (message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID), ap starts at &text.
    va_start(ap, first_arg_type);
    // This calls the forwarder from the table above, so finding the library and returning FALSE
    // without it both happen there.
    const dbus_bool_t ok = dbus_message_append_args_valist(message, first_arg_type, ap);
    // The result is kept in ok because va_end must run before the return. The callee may have
    // consumed ap, so it must not be read again here.
    va_end(ap);
    return ok;
}

// Works like dbus_message_append_args, but the values after each type are pointers that libdbus
// writes to. If the lookup fails, the result is FALSE and those targets are not written, so
// callers must test it before reading them.
extern "C" dbus_bool_t dbus_message_get_args(DBusMessage* message, DBusError* error,
                                             int first_arg_type, ...) {
    va_list ap;
    va_start(ap, first_arg_type);
    const dbus_bool_t ok = dbus_message_get_args_valist(message, error, first_arg_type, ap);
    va_end(ap);
    return ok;
}
