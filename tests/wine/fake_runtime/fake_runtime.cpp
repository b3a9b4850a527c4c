// A stand-in for the WebView2 runtime (EmbeddedBrowserWebView.dll) that the
// Wine tests load into tessivar.exe. It exports the runtime's entry point,
// completes creation asynchronously through its own window, as the runtime
// does, writes every call it receives as one JSON line to the file named by
// TESSIVAR_FAKE_WEBVIEW2_LOG, and plays what the test appends to the file
// named by TESSIVAR_FAKE_WEBVIEW2_ACTIONS (one JSON object a line).
//
// Slots and IIDs are numbers read from the SDK header (1.0.1462.37; those of
// ICoreWebView2_19, new in 1.0.1823.32, and of EnvironmentOptions5 from the
// SDK's .NET interop), written
// here as plain tables: this file shares nothing with the program's own
// declarations, so a wrong slot there shows up as a wrong call here.
#include <objidl.h>
#include <shlwapi.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// ---- log -------------------------------------------------------------------

std::string narrow(const wchar_t* text) {
    if (!text) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring widen(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    return out;
}

// A string the program handed out: null stays null in the log.
json text_or_null(const wchar_t* text) { return text ? json(narrow(text)) : json(); }

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool quiet = false;  // while the benchmark times calls

void log(json line) {
    if (quiet) return;
    static const std::string path = variable("TESSIVAR_FAKE_WEBVIEW2_LOG");
    if (path.empty()) return;
    if (FILE* out = _wfopen(widen(path).c_str(), L"ab")) {
        const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }
}

std::string hex(HRESULT value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(value));
    return buffer;
}

// ---- IIDs, as the SDK header gives them -------------------------------------

GUID guid(const wchar_t* text) {
    GUID id{};
    IIDFromString(text, &id);
    return id;
}

const GUID iid_unknown = guid(L"{00000000-0000-0000-C000-000000000046}");
const GUID iid_environment_completed = guid(L"{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}");
const GUID iid_environment = guid(L"{B96D755E-0319-4E92-A296-23436F46A1FC}");
const GUID iid_environment5 = guid(L"{319E423D-E0D7-4B8D-9254-AE9475DE9B17}");
const GUID iid_environment_options = guid(L"{2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}");
const GUID iid_environment_options5 = guid(L"{0AE35D64-C47F-4464-814E-259C345D1501}");
const GUID iid_browser_exited_handler = guid(L"{FA504257-A216-4911-A860-FE8825712861}");
const GUID iid_browser_exited_args = guid(L"{1F00663F-AF8C-4782-9CDD-DD01C52E34CB}");
const GUID iid_controller_completed = guid(L"{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}");
const GUID iid_controller = guid(L"{4D00C0D1-9434-4EB6-8078-8697A560334F}");
const GUID iid_controller2 = guid(L"{C979903E-D4CA-4228-92EB-47EE3FA96EAB}");
const GUID iid_web_view = guid(L"{76ECEACB-0462-4D94-AC83-423A6793775E}");
const GUID iid_web_view_19 = guid(L"{6921F954-79B0-437F-A997-C85811897C68}");
const GUID iid_settings[] = {
    guid(L"{E562E4F0-D7FA-43AC-8D71-C05150499F00}"), guid(L"{EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A}"),
    guid(L"{FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}"), guid(L"{CB56846C-4168-4D53-B04F-03B6D6796FF2}"),
    guid(L"{183E7052-1D03-43A0-AB99-98E043B66B39}"), guid(L"{11CB3ACD-9BC8-43B8-83BF-F40753714F87}"),
};
const GUID iid_resource_requested_args = guid(L"{453E667F-12C7-49D4-BE6D-DDBE7956F57A}");
const GUID iid_resource_request = guid(L"{97055CD4-512C-4264-8B5F-E3F446CEA6A5}");
const GUID iid_resource_response = guid(L"{AAFCC94F-FA27-48FD-97DF-830EF75AAEC9}");
const GUID iid_message_received_args = guid(L"{0F99A40C-E962-4207-9E92-E3D542EFF849}");
const GUID iid_navigation_starting_args = guid(L"{5B495469-E119-438A-9B18-7604F25F2E49}");
const GUID iid_process_failed_args = guid(L"{8155A9A4-1474-4A86-8CAE-151B0FA6B8CA}");
const GUID iid_new_window_args = guid(L"{34ACB11C-FC37-4418-9132-F9C21D1EAFB9}");
// The handlers the program registers, by event.
const std::map<std::string, GUID> handler_iids = {
    {"WebResourceRequested", guid(L"{AB00B74C-15F1-4646-80E8-E76341D25D71}")},
    {"WebMessageReceived", guid(L"{57213F19-00E6-49FA-8E07-898EA01ECBD2}")},
    {"NavigationStarting", guid(L"{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}")},
    {"NavigationCompleted", guid(L"{D33A35BF-1C49-4F98-93AB-006E0533FE1C}")},
    {"ProcessFailed", guid(L"{79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}")},
    {"NewWindowRequested", guid(L"{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}")},
};

// ---- calling the program's objects by slot ---------------------------------

void** table_of(void* object) { return *static_cast<void***>(object); }

template <class R, class... A>
R call_slot(void* object, int slot, A... args) {
    return reinterpret_cast<R(STDMETHODCALLTYPE*)(void*, A...)>(table_of(object)[slot])(object, args...);
}
HRESULT query(void* object, const GUID& id, void** out) { return call_slot<HRESULT>(object, 0, &id, out); }
ULONG release(void* object) { return call_slot<ULONG>(object, 2); }
constexpr int invoke_slot = 3;

// ---- the fake's own objects --------------------------------------------------

struct Object;
using Slots = std::vector<void*>;
struct Kind {
    const char* name;
    std::vector<GUID> ids;
    Slots* table;
};

// Every object the fake hands out, never freed, so that the log can show
// where each count ended; a count below zero is an over-release.
struct Object {
    void** table;  // first: what the program calls through
    LONG references = 1;
    const Kind* kind;
    int serial;
    json data;  // what the object holds (URI, JSON, status, ...)
    IStream* stream = nullptr;
    HWND child = nullptr;
};

std::vector<Object*> objects;

Object* make(const Kind& kind, json data = json::object()) {
    auto* object = new Object{kind.table->data(), 1, &kind, static_cast<int>(objects.size()) + 1, std::move(data)};
    objects.push_back(object);
    return object;
}
Object* self(void* pointer) { return static_cast<Object*>(pointer); }
json who(void* pointer) { return std::string(self(pointer)->kind->name) + "#" + std::to_string(self(pointer)->serial); }

HRESULT STDMETHODCALLTYPE object_query(void* pointer, REFIID id, void** out) {
    if (!out) return E_POINTER;
    const Kind& kind = *self(pointer)->kind;
    bool found = IsEqualGUID(id, iid_unknown);
    for (const GUID& known : kind.ids) found = found || IsEqualGUID(id, known);
    if (std::string(kind.name) == "Environment") {
        wchar_t text[40] = L"";
        StringFromGUID2(id, text, 40);
        log({{"call", "Environment.QueryInterface"}, {"iid", narrow(text)}, {"found", found}});
    }
    if (!found) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ++self(pointer)->references;
    *out = pointer;
    return S_OK;
}
ULONG STDMETHODCALLTYPE object_add_ref(void* pointer) { return ++self(pointer)->references; }
ULONG STDMETHODCALLTYPE object_release(void* pointer) {
    const LONG left = --self(pointer)->references;
    if (left < 0) log({{"over_released", who(pointer)}});
    return left < 0 ? 0 : left;
}

// A slot the fake does not expect: logged with its number.
template <int Slot>
HRESULT STDMETHODCALLTYPE unexpected(void* pointer) {
    log({{"unexpected_slot", Slot}, {"object", who(pointer)}});
    return E_NOTIMPL;
}
template <int... Slot>
Slots unexpected_slots(std::integer_sequence<int, Slot...>) {
    return {reinterpret_cast<void*>(&unexpected<Slot>)...};
}
// A table of `count` slots: IUnknown, then `used` at their slot numbers.
Slots slots(int count, std::initializer_list<std::pair<int, void*>> used) {
    Slots table = unexpected_slots(std::make_integer_sequence<int, 121>());
    table.resize(count);
    table[0] = reinterpret_cast<void*>(&object_query);
    table[1] = reinterpret_cast<void*>(&object_add_ref);
    table[2] = reinterpret_cast<void*>(&object_release);
    for (auto [slot, function] : used) table[slot] = function;
    return table;
}
template <class F>
void* fn(F* function) {
    return reinterpret_cast<void*>(function);
}

LPWSTR task_string(const std::string& text) {
    const std::wstring wide = widen(text);
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, out);
    return out;
}

// After its browser process has exited, a web view and its controller refuse
// every call but Close and Release (the app must create new ones).
constexpr HRESULT invalid_state = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
bool refused(void* pointer, const char* call) {
    if (!self(pointer)->data.value("dead", false)) return false;
    log({{"dead_call", call}, {"object", who(pointer)}});
    return true;
}

// ---- state ---------------------------------------------------------------------

struct Registration {
    std::string event;
    void* handler;
    int64_t token;
};
std::vector<Registration> registrations;
std::vector<std::string> filters;
Object* environment = nullptr;
Object* controller = nullptr;
Object* web_view = nullptr;
Object* settings = nullptr;
HWND fake_window = nullptr;
std::string actions_path;
size_t actions_read = 0;
int64_t next_token = 1;
// A call the test breaks for the next request, to see the program answer anyway.
std::string broken_call;

constexpr UINT complete_message = WM_APP + 7;
constexpr UINT_PTR actions_timer = 1;
constexpr UINT_PTR hang_timer = 2;  // an unresponsive renderer's repeated report
constexpr UINT_PTR exit_timer = 3;  // the old browser's processes finishing their exit

// The renderer that stopped responding: reported again every `hang_every_ms`
// "until the renderer process has become responsive again".
UINT hang_every_ms = 0;
// A browser process that crashed keeps the user data folder until its
// processes have all gone; BrowserProcessExited is raised only after that.
// A new environment on the folder meanwhile fails (ERROR_INVALID_STATE: the
// fake's choice; the documentation names no code).
bool folder_held = false;
bool exit_reported_on_release = true;
struct ExitHandler {
    Object* environment;
    void* handler;
    int64_t token;
};
std::vector<ExitHandler> exit_handlers;

// This copy's folder is named for the version it plays, as the runtime's
// version folders are; TESSIVAR_FAKE_WEBVIEW2_VERSION plays another.
HINSTANCE this_module = nullptr;
std::string runtime_version() {
    if (const std::string chosen = variable("TESSIVAR_FAKE_WEBVIEW2_VERSION"); !chosen.empty()) return chosen;
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(this_module, path, MAX_PATH);
    std::string folder = narrow(path);
    for (int up = 0; up < 3 && folder.find_last_of('\\') != std::string::npos; ++up)
        folder.resize(folder.find_last_of('\\'));  // ...\<version>\EBWebView\x64\<dll>
    const std::string name = folder.substr(folder.find_last_of('\\') + 1);
    return !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) ? name : "120.0.2210.91";
}

// TESSIVAR_FAKE_WEBVIEW2_FAIL="stage:0xHRESULT" fails that stage every time;
// "stage-once:0xHRESULT" only the first time it is reached.
std::pair<std::string, HRESULT> planned_failure(const std::string& reached) {
    static std::map<std::string, int> times;
    const int time = ++times[reached];
    const std::string plan = variable("TESSIVAR_FAKE_WEBVIEW2_FAIL");
    const auto colon = plan.find(':');
    if (colon == std::string::npos) return {"", S_OK};
    std::string stage = plan.substr(0, colon);
    if (stage.ends_with("-once")) {
        stage.resize(stage.size() - 5);
        if (time > 1) return {"", S_OK};
    }
    if (stage != reached) return {"", S_OK};
    return {stage, static_cast<HRESULT>(std::stoul(plan.substr(colon + 1), nullptr, 16))};
}

// ---- settings: every put_ logs its name and value ---------------------------------

const char* const setting_names[] = {"IsScriptEnabled",
                                     "IsWebMessageEnabled",
                                     "AreDefaultScriptDialogsEnabled",
                                     "IsStatusBarEnabled",
                                     "AreDevToolsEnabled",
                                     "AreDefaultContextMenusEnabled",
                                     "AreHostObjectsAllowed",
                                     "IsZoomControlEnabled",
                                     "IsBuiltInErrorPageEnabled",
                                     "UserAgent",
                                     "AreBrowserAcceleratorKeysEnabled",
                                     "IsPasswordAutosaveEnabled",
                                     "IsGeneralAutofillEnabled",
                                     "IsPinchZoomEnabled",
                                     "IsSwipeNavigationEnabled"};

template <int Index>
HRESULT STDMETHODCALLTYPE get_setting(void* pointer, BOOL* value) {
    if (!value) return E_POINTER;
    *value = self(pointer)->data.value(setting_names[Index], true);
    return S_OK;
}
template <int Index>
HRESULT STDMETHODCALLTYPE put_setting(void* pointer, BOOL value) {
    self(pointer)->data[setting_names[Index]] = value != FALSE;
    log({{"call", std::string("Settings.put_") + setting_names[Index]}, {"value", value != FALSE}});
    return S_OK;
}
template <int... Index>
Slots settings_slots(std::integer_sequence<int, Index...>) {
    // Pairs get_/put_ from slot 3 on, 15 pairs: Settings to Settings6 (33 slots).
    return slots(33, {{3 + 2 * Index, fn(&get_setting<Index>)}..., {4 + 2 * Index, fn(&put_setting<Index>)}...});
}

// ---- web resource requests ------------------------------------------------------------

HRESULT STDMETHODCALLTYPE request_get_uri(void* pointer, LPWSTR* uri) {
    log({{"call", "WebResourceRequest.get_Uri"}});
    if (broken_call == "get_Uri") {
        *uri = nullptr;
        return E_OUTOFMEMORY;
    }
    *uri = task_string(self(pointer)->data["uri"]);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE request_get_method(void*, LPWSTR* method) {
    *method = task_string("GET");
    return S_OK;
}
Slots request_table = slots(10, {{3, fn(&request_get_uri)}, {5, fn(&request_get_method)}});
const Kind request_kind{"WebResourceRequest", {iid_resource_request}, &request_table};

HRESULT STDMETHODCALLTYPE response_get_status(void* pointer, int* status) {
    *status = self(pointer)->data["status"];
    return S_OK;
}
Slots response_table = slots(10, {{6, fn(&response_get_status)}});
const Kind response_kind{"WebResourceResponse", {iid_resource_response}, &response_table};

HRESULT STDMETHODCALLTYPE args_get_request(void* pointer, void** request) {
    log({{"call", "WebResourceRequestedEventArgs.get_Request"}});
    if (broken_call == "get_Request") {
        *request = nullptr;
        return E_FAIL;
    }
    Object* held = make(request_kind, {{"uri", self(pointer)->data["uri"]}});
    *request = held;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE args_get_response(void* pointer, void** response) {
    auto* held = reinterpret_cast<Object*>(self(pointer)->data["response"].get<uintptr_t>());
    if (held) object_add_ref(held);
    *response = held;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE args_put_response(void* pointer, void* response) {
    log({{"call", "WebResourceRequestedEventArgs.put_Response"}, {"response", response ? who(response) : json()}});
    if (response) object_add_ref(response);  // the runtime keeps the answer
    self(pointer)->data["response"] = reinterpret_cast<uintptr_t>(response);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE args_get_deferral(void*, void**) {
    log({{"call", "WebResourceRequestedEventArgs.GetDeferral"}});
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE args_get_context(void*, int* context) {
    *context = 1;  // document
    return S_OK;
}
Slots resource_args_table = slots(8, {{3, fn(&args_get_request)},
                                      {4, fn(&args_get_response)},
                                      {5, fn(&args_put_response)},
                                      {6, fn(&args_get_deferral)},
                                      {7, fn(&args_get_context)}});
const Kind resource_args_kind{"WebResourceRequestedEventArgs", {iid_resource_requested_args}, &resource_args_table};

std::string read_all(IStream* stream) {
    std::string bytes;
    if (!stream) return bytes;
    char buffer[65536];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) bytes.append(buffer, got);
    return bytes;
}

std::string hex_bytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// ---- message, navigation, new window, process failure arguments ---------------------------

HRESULT STDMETHODCALLTYPE message_get_source(void* pointer, LPWSTR* source) {
    log({{"call", "WebMessageReceivedEventArgs.get_Source"}});
    *source = task_string(self(pointer)->data["source"]);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE message_get_json(void* pointer, LPWSTR* text) {
    log({{"call", "WebMessageReceivedEventArgs.get_WebMessageAsJson"}});
    *text = task_string(self(pointer)->data["json"]);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE message_try_string(void* pointer, LPWSTR* text) {
    log({{"call", "WebMessageReceivedEventArgs.TryGetWebMessageAsString"}});
    const json message = json::parse(self(pointer)->data["json"].get<std::string>(), nullptr, false);
    if (!message.is_string()) {
        *text = nullptr;
        return E_INVALIDARG;
    }
    *text = task_string(message.get<std::string>());
    return S_OK;
}
Slots message_args_table =
    slots(6, {{3, fn(&message_get_source)}, {4, fn(&message_get_json)}, {5, fn(&message_try_string)}});
const Kind message_args_kind{"WebMessageReceivedEventArgs", {iid_message_received_args}, &message_args_table};

HRESULT STDMETHODCALLTYPE navigation_get_uri(void* pointer, LPWSTR* uri) {
    *uri = task_string(self(pointer)->data["uri"]);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_put_cancel(void* pointer, BOOL cancel) {
    log({{"call", "NavigationStartingEventArgs.put_Cancel"}, {"value", cancel != FALSE}});
    self(pointer)->data["cancel"] = cancel != FALSE;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_get_cancel(void* pointer, BOOL* cancel) {
    *cancel = self(pointer)->data.value("cancel", false);
    return S_OK;
}
Slots navigation_args_table =
    slots(10, {{3, fn(&navigation_get_uri)}, {7, fn(&navigation_get_cancel)}, {8, fn(&navigation_put_cancel)}});
const Kind navigation_args_kind{"NavigationStartingEventArgs", {iid_navigation_starting_args}, &navigation_args_table};

HRESULT STDMETHODCALLTYPE new_window_put_handled(void* pointer, BOOL handled) {
    log({{"call", "NewWindowRequestedEventArgs.put_Handled"}, {"value", handled != FALSE}});
    self(pointer)->data["handled"] = handled != FALSE;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE new_window_get_handled(void* pointer, BOOL* handled) {
    *handled = self(pointer)->data.value("handled", false);
    return S_OK;
}
Slots new_window_args_table =
    slots(11, {{3, fn(&navigation_get_uri)}, {6, fn(&new_window_put_handled)}, {7, fn(&new_window_get_handled)}});
const Kind new_window_args_kind{"NewWindowRequestedEventArgs", {iid_new_window_args}, &new_window_args_table};

HRESULT STDMETHODCALLTYPE process_failed_get_kind(void* pointer, int* kind) {
    *kind = self(pointer)->data["kind"];
    return S_OK;
}
Slots process_failed_args_table = slots(4, {{3, fn(&process_failed_get_kind)}});
const Kind process_failed_args_kind{"ProcessFailedEventArgs", {iid_process_failed_args}, &process_failed_args_table};

// ---- ICoreWebView2 -------------------------------------------------------------------------

Slots settings_table = settings_slots(std::make_integer_sequence<int, 15>());
const Kind settings_kind{"Settings", {std::begin(iid_settings), std::end(iid_settings)}, &settings_table};

HRESULT STDMETHODCALLTYPE web_view_get_settings(void*, void** out) {
    log({{"call", "CoreWebView2.get_Settings"}});
    if (!settings)
        settings = make(settings_kind);
    else
        object_add_ref(settings);
    *out = settings;
    return S_OK;
}

void start_actions();

HRESULT STDMETHODCALLTYPE web_view_navigate(void* pointer, LPCWSTR uri) {
    if (refused(pointer, "CoreWebView2.Navigate")) return invalid_state;
    self(pointer)->data["uri"] = narrow(uri);
    log({{"call", "CoreWebView2.Navigate"}, {"uri", narrow(uri)}, {"web_view", who(pointer)}});
    start_actions();
    return S_OK;
}

HRESULT add_handler(void* web_view_object, const std::string& event, void* handler, int64_t* token) {
    if (refused(web_view_object, "CoreWebView2.add_")) return invalid_state;
    if (!handler || !token) return E_POINTER;
    // The runtime keeps the handler; it asks for the event's interface first.
    void* held = nullptr;
    const HRESULT found = query(handler, handler_iids.at(event), &held);
    log({{"call", "CoreWebView2.add_" + event}, {"query", hex(found)}});
    if (FAILED(found)) return found;
    *token = next_token++;
    registrations.push_back({event, held, *token});
    return S_OK;
}
template <const char* Event>
HRESULT STDMETHODCALLTYPE web_view_add(void* pointer, void* handler, int64_t* token) {
    return add_handler(pointer, Event, handler, token);
}
template <const char* Event>
HRESULT STDMETHODCALLTYPE web_view_remove(void*, int64_t token) {
    log({{"call", std::string("CoreWebView2.remove_") + Event}, {"token", token}});
    std::erase_if(registrations, [&](const Registration& r) {
        if (r.event != Event || r.token != token) return false;
        release(r.handler);
        return true;
    });
    return S_OK;
}
constexpr char navigation_starting[] = "NavigationStarting";
constexpr char navigation_completed[] = "NavigationCompleted";
constexpr char process_failed[] = "ProcessFailed";
constexpr char message_received[] = "WebMessageReceived";
constexpr char new_window_requested[] = "NewWindowRequested";
constexpr char resource_requested[] = "WebResourceRequested";

HRESULT STDMETHODCALLTYPE web_view_execute_script(void*, LPCWSTR script, void* handler) {
    log({{"call", "CoreWebView2.ExecuteScript"}, {"script", narrow(script)}, {"handler", handler != nullptr}});
    return S_OK;
}
void raise(const std::string& event, Object* args);

// The runtime loads the current document again, from its navigation on.
HRESULT STDMETHODCALLTYPE web_view_reload(void* pointer) {
    if (refused(pointer, "CoreWebView2.Reload")) return invalid_state;
    log({{"call", "CoreWebView2.Reload"}, {"web_view", who(pointer)}});
    Object* args = make(navigation_args_kind, {{"uri", self(pointer)->data.value("uri", "")}});
    raise("NavigationStarting", args);
    log({{"navigation", args->data["uri"]}, {"cancelled", args->data.value("cancel", false)}, {"reload", true}});
    object_release(args);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE web_view_post_json(void* pointer, LPCWSTR text) {
    if (refused(pointer, "CoreWebView2.PostWebMessageAsJson")) return invalid_state;
    const std::string message = narrow(text);
    const json parsed = json::parse(message, nullptr, false);
    log({{"call", "CoreWebView2.PostWebMessageAsJson"},
         {"json", message},
         {"valid", !parsed.is_discarded()},
         {"web_view", who(pointer)}});
    return S_OK;
}
HRESULT STDMETHODCALLTYPE web_view_post_string(void*, LPCWSTR text) {
    log({{"call", "CoreWebView2.PostWebMessageAsString"}, {"text", narrow(text)}});
    return S_OK;
}
HRESULT STDMETHODCALLTYPE web_view_add_filter(void* pointer, LPCWSTR uri, int context) {
    if (refused(pointer, "CoreWebView2.AddWebResourceRequestedFilter")) return invalid_state;
    log({{"call", "CoreWebView2.AddWebResourceRequestedFilter"}, {"uri", narrow(uri)}, {"context", context}});
    filters.push_back(narrow(uri));
    return S_OK;
}

// ICoreWebView2_19: a best-effort hint that returns before it takes effect.
HRESULT STDMETHODCALLTYPE web_view_get_memory_target(void* pointer, int* level) {
    if (!level) return E_POINTER;
    *level = self(pointer)->data.value("memory_target", 0);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE web_view_put_memory_target(void* pointer, int level) {
    if (refused(pointer, "CoreWebView2_19.put_MemoryUsageTargetLevel")) return invalid_state;
    log({{"call", "CoreWebView2_19.put_MemoryUsageTargetLevel"}, {"level", level}, {"web_view", who(pointer)}});
    self(pointer)->data["memory_target"] = level;
    return S_OK;
}

Slots web_view_table = slots(121, {
                                      {3, fn(&web_view_get_settings)},
                                      {5, fn(&web_view_navigate)},
                                      {7, fn(&web_view_add<navigation_starting>)},
                                      {8, fn(&web_view_remove<navigation_starting>)},
                                      {15, fn(&web_view_add<navigation_completed>)},
                                      {16, fn(&web_view_remove<navigation_completed>)},
                                      {25, fn(&web_view_add<process_failed>)},
                                      {26, fn(&web_view_remove<process_failed>)},
                                      {29, fn(&web_view_execute_script)},
                                      {31, fn(&web_view_reload)},
                                      {32, fn(&web_view_post_json)},
                                      {33, fn(&web_view_post_string)},
                                      {34, fn(&web_view_add<message_received>)},
                                      {35, fn(&web_view_remove<message_received>)},
                                      {44, fn(&web_view_add<new_window_requested>)},
                                      {45, fn(&web_view_remove<new_window_requested>)},
                                      {55, fn(&web_view_add<resource_requested>)},
                                      {56, fn(&web_view_remove<resource_requested>)},
                                      {57, fn(&web_view_add_filter)},
                                      {119, fn(&web_view_get_memory_target)},
                                      {120, fn(&web_view_put_memory_target)},
                                  });
const Kind web_view_kind{"CoreWebView2", {iid_web_view, iid_web_view_19}, &web_view_table};

// ---- controller ------------------------------------------------------------------------------

json rect_json(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

HRESULT STDMETHODCALLTYPE controller_get_visible(void* pointer, BOOL* visible) {
    *visible = self(pointer)->data.value("visible", true);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_put_visible(void* pointer, BOOL visible) {
    if (refused(pointer, "Controller.put_IsVisible")) return invalid_state;
    log({{"call", "Controller.put_IsVisible"}, {"value", visible != FALSE}});
    self(pointer)->data["visible"] = visible != FALSE;
    ShowWindow(self(pointer)->child, visible ? SW_SHOWNA : SW_HIDE);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_get_bounds(void* pointer, RECT* bounds) {
    GetWindowRect(self(pointer)->child, bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(self(pointer)->child), reinterpret_cast<POINT*>(bounds), 2);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_put_bounds(void* pointer, RECT bounds) {
    if (refused(pointer, "Controller.put_Bounds")) return invalid_state;
    log({{"call", "Controller.put_Bounds"}, {"rect", rect_json(bounds)}});
    MoveWindow(self(pointer)->child, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
               TRUE);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_move_focus(void* pointer, int reason) {
    if (refused(pointer, "Controller.MoveFocus")) return invalid_state;
    // The browser's own window takes the keyboard focus, as the runtime's does.
    SetFocus(self(pointer)->child);
    log({{"call", "Controller.MoveFocus"}, {"reason", reason}, {"focused", GetFocus() == self(pointer)->child}});
    return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_notify_moved(void*) {
    log({{"call", "Controller.NotifyParentWindowPositionChanged"}});
    return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_close(void* pointer) {
    log({{"call", "Controller.Close"}, {"controller", who(pointer)}});
    self(pointer)->data["dead"] = true;
    DestroyWindow(self(pointer)->child);
    self(pointer)->child = nullptr;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_get_web_view(void* pointer, void** out) {
    if (refused(pointer, "Controller.get_CoreWebView2")) return invalid_state;
    log({{"call", "Controller.get_CoreWebView2"}});
    if (!web_view)
        web_view = make(web_view_kind);
    else
        object_add_ref(web_view);
    *out = web_view;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE controller_get_background(void* pointer, BYTE* color) {
    const json& stored = self(pointer)->data["background"];
    for (int i = 0; i < 4; ++i) color[i] = stored.is_array() ? stored[i].get<BYTE>() : 255;
    return S_OK;
}
// COREWEBVIEW2_COLOR: four bytes A, R, G, B, passed by value.
HRESULT STDMETHODCALLTYPE controller_put_background(void* pointer, uint32_t color) {
    const BYTE a = color & 0xFF, r = (color >> 8) & 0xFF, g = (color >> 16) & 0xFF, b = color >> 24;
    log({{"call", "Controller2.put_DefaultBackgroundColor"}, {"argb", {a, r, g, b}}});
    if (a != 0 && a != 255) return E_INVALIDARG;  // the runtime takes only opaque or fully transparent
    self(pointer)->data["background"] = {a, r, g, b};
    return S_OK;
}
Slots controller_table = slots(28, {{3, fn(&controller_get_visible)},
                                    {4, fn(&controller_put_visible)},
                                    {5, fn(&controller_get_bounds)},
                                    {6, fn(&controller_put_bounds)},
                                    {12, fn(&controller_move_focus)},
                                    {23, fn(&controller_notify_moved)},
                                    {24, fn(&controller_close)},
                                    {25, fn(&controller_get_web_view)},
                                    {26, fn(&controller_get_background)},
                                    {27, fn(&controller_put_background)}});
const Kind controller_kind{"Controller", {iid_controller, iid_controller2}, &controller_table};

// ---- environment ---------------------------------------------------------------------------

struct Completion {
    void* handler;   // QI'd, released after Invoke
    Object* result;  // null on failure
    HRESULT outcome;
};
std::deque<Completion> completions;

void complete_later(void* handler, Object* result, HRESULT outcome) {
    completions.push_back({handler, result, outcome});
    PostMessageW(fake_window, complete_message, 0, 0);
}

LRESULT CALLBACK child_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETFOCUS) log({{"event", "browser window focused"}});
    return DefWindowProcW(window, message, wparam, lparam);
}

HRESULT STDMETHODCALLTYPE environment_create_controller(void*, HWND parent, void* handler) {
    wchar_t class_name[64] = L"";
    GetClassNameW(parent, class_name, 64);
    void* held = nullptr;
    const HRESULT found = handler ? query(handler, iid_controller_completed, &held) : E_POINTER;
    log({{"call", "Environment.CreateCoreWebView2Controller"},
         {"parent_class", narrow(class_name)},
         {"parent_is_window", IsWindow(parent) != FALSE},
         {"query", hex(found)}});
    if (FAILED(found)) return found;
    const auto [stage, failure] = planned_failure("controller");
    if (stage == "controller") {
        complete_later(held, nullptr, failure);
        return S_OK;
    }
    WNDCLASSW child_class{};
    child_class.lpfnWndProc = child_procedure;
    child_class.hInstance = GetModuleHandleW(nullptr);
    child_class.lpszClassName = L"FakeWebView2Browser";
    RegisterClassW(&child_class);
    controller = make(controller_kind);
    RECT client{};
    GetClientRect(parent, &client);
    controller->child = CreateWindowExW(0, child_class.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                        nullptr, child_class.hInstance, nullptr);
    complete_later(held, controller, S_OK);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE environment_create_response(void*, IStream* content, int status, LPCWSTR reason,
                                                      LPCWSTR headers, void** out) {
    if (!out) return E_POINTER;
    Object* response =
        make(response_kind, {{"status", status}, {"reason", narrow(reason)}, {"headers", narrow(headers)}});
    if (content) content->AddRef();
    response->stream = content;
    log({{"call", "Environment.CreateWebResourceResponse"}, {"status", status}, {"response", who(response)}});
    *out = response;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE environment_version(void*, LPWSTR* version) {
    *version = task_string(runtime_version());
    return S_OK;
}
HRESULT STDMETHODCALLTYPE environment_add_exited(void* pointer, void* handler, int64_t* token) {
    if (!handler || !token) return E_POINTER;
    void* held = nullptr;
    const HRESULT found = query(handler, iid_browser_exited_handler, &held);
    log({{"call", "Environment5.add_BrowserProcessExited"}, {"query", hex(found)}, {"environment", who(pointer)}});
    if (FAILED(found)) return found;
    *token = next_token++;
    exit_handlers.push_back({self(pointer), held, *token});
    return S_OK;
}
HRESULT STDMETHODCALLTYPE environment_remove_exited(void* pointer, int64_t token) {
    log({{"call", "Environment5.remove_BrowserProcessExited"}, {"token", token}, {"environment", who(pointer)}});
    std::erase_if(exit_handlers, [&](const ExitHandler& e) {
        if (e.environment != self(pointer) || e.token != token) return false;
        release(e.handler);
        return true;
    });
    return S_OK;
}
Slots environment_table = slots(14, {{3, fn(&environment_create_controller)},
                                     {4, fn(&environment_create_response)},
                                     {5, fn(&environment_version)},
                                     {12, fn(&environment_add_exited)},
                                     {13, fn(&environment_remove_exited)}});
const Kind environment_kind{"Environment", {iid_environment, iid_environment5}, &environment_table};

HRESULT STDMETHODCALLTYPE exited_get_kind(void* pointer, int* kind) {
    if (!kind) return E_POINTER;
    *kind = self(pointer)->data["kind"];
    return S_OK;
}
HRESULT STDMETHODCALLTYPE exited_get_process_id(void*, UINT32* id) {
    if (!id) return E_POINTER;
    *id = GetCurrentProcessId();
    return S_OK;
}
Slots exited_args_table = slots(5, {{3, fn(&exited_get_kind)}, {4, fn(&exited_get_process_id)}});
const Kind exited_args_kind{"BrowserProcessExitedEventArgs", {iid_browser_exited_args}, &exited_args_table};

// ---- playing the test's actions ----------------------------------------------------------------

bool matches(const std::string& pattern, const std::string& uri) {
    return PathMatchSpecW(widen(uri).c_str(), widen(pattern).c_str()) != FALSE;
}

// Calls every handler of `event` with `args`, then checks that the program
// gave back every reference it took on the arguments.
void raise(const std::string& event, Object* args) {
    int handlers = 0;
    for (const Registration& r : std::vector<Registration>(registrations)) {
        if (r.event != event) continue;
        ++handlers;
        const HRESULT outcome = call_slot<HRESULT>(r.handler, invoke_slot, static_cast<void*>(web_view), args);
        log({{"invoked", event}, {"result", hex(outcome)}, {"args_references", args->references}});
    }
    if (handlers == 0) log({{"invoked", event}, {"handlers", 0}});
}

void play_request(const json& action) {
    const std::string uri = action["uri"];
    broken_call = action.value("broken", "");
    bool filtered = false;
    for (const std::string& filter : filters) filtered = filtered || matches(filter, uri);
    if (!filtered) {
        log({{"request", uri}, {"filtered", false}});
        return;
    }
    Object* args = make(resource_args_kind, {{"uri", uri}, {"response", 0}});
    raise(resource_requested, args);
    const auto address = args->data["response"].get<uintptr_t>();
    if (address == 0) {
        // The real runtime would now go to the network: the program must answer.
        log({{"request", uri}, {"answered", false}});
    } else {
        Object* response = reinterpret_cast<Object*>(address);
        // The runtime reads the body after the handler returns.
        const std::string body = read_all(response->stream);
        if (!quiet)  // the benchmark times the program, not this line
            log({{"request", uri},
                 {"answered", true},
                 {"status", response->data["status"]},
                 {"reason", response->data["reason"]},
                 {"headers", response->data["headers"]},
                 {"body_hex", hex_bytes(body)},
                 {"body_size", body.size()}});
        if (response->stream) response->stream->Release();
        response->stream = nullptr;
        object_release(response);
    }
    object_release(args);
}

// The browser process has exited: the web view and its controller are dead,
// their handlers let go; only a new environment brings a web view back.
void browser_gone() {
    for (Object* object : {controller, web_view})
        if (object) object->data["dead"] = true;
    for (const Registration& r : registrations) release(r.handler);
    registrations.clear();
    filters.clear();
    log({{"browser_gone", true}, {"controller", controller ? who(controller) : json()}});
    controller = web_view = settings = nullptr;
}

// The old browser's last process has gone: the folder is free, and then the
// environment that started it says so.
void folder_released() {
    KillTimer(fake_window, exit_timer);
    if (!folder_held) return;
    folder_held = false;
    log({{"folder_released", true}, {"reported", exit_reported_on_release}});
    if (!exit_reported_on_release) return;
    for (const ExitHandler& e : std::vector<ExitHandler>(exit_handlers)) {
        if (e.environment != environment) continue;
        Object* args = make(exited_args_kind, {{"kind", 1}});  // failed
        const HRESULT outcome = call_slot<HRESULT>(e.handler, invoke_slot, static_cast<void*>(e.environment), args);
        log({{"invoked", "BrowserProcessExited"}, {"result", hex(outcome)}, {"args_references", args->references}});
        object_release(args);
    }
}

void raise_process_failed(int kind) {
    log({{"reported", kind}});
    Object* args = make(process_failed_args_kind, {{"kind", kind}});
    raise(process_failed, args);
    object_release(args);
}

// A crashed browser: ProcessFailed and BrowserProcessExited "in either
// order", the second once the folder is released `release_ms` later.
// exit: "after" (ProcessFailed first), "before", or "never" (the folder is
// released without a word).
void browser_crashed(const json& action) {
    const std::string order = action.value("exit", "after");
    folder_held = true;
    exit_reported_on_release = order != "never";
    if (order == "before") folder_released();
    raise_process_failed(0);
    browser_gone();
    const UINT release_ms = action.value("release_ms", 0u);
    if (folder_held) SetTimer(fake_window, exit_timer, release_ms > 0 ? release_ms : 1, nullptr);
}

void play(const json& action) {
    const std::string what = action.value("do", "");
    log({{"action", action}});
    if (what == "request") {
        play_request(action);
    } else if (what == "message") {
        Object* args = make(message_args_kind, {{"source", action["source"]}, {"json", action["json"]}});
        raise(message_received, args);
        object_release(args);
    } else if (what == "navigate") {
        Object* args = make(navigation_args_kind, {{"uri", action["uri"]}});
        raise(navigation_starting, args);
        log({{"navigation", action["uri"]}, {"cancelled", args->data.value("cancel", false)}});
        object_release(args);
    } else if (what == "new_window") {
        Object* args = make(new_window_args_kind, {{"uri", action["uri"]}});
        raise(new_window_requested, args);
        log({{"new_window", action["uri"]}, {"handled", args->data.value("handled", false)}});
        object_release(args);
    } else if (what == "process_failed") {
        const int kind = action.value("kind", 1);
        if (kind == 0)
            browser_crashed(action);
        else
            raise_process_failed(kind);
    } else if (what == "hang") {
        hang_every_ms = action.value("every_ms", 2000u);
        raise_process_failed(2);
        SetTimer(fake_window, hang_timer, hang_every_ms, nullptr);
    } else if (what == "respond") {
        KillTimer(fake_window, hang_timer);
        log({{"responsive", true}});
    } else if (what == "focus") {
        // Which window of this thread has the keyboard focus.
        wchar_t class_name[64] = L"";
        const HWND focused = GetFocus();
        if (focused) GetClassNameW(focused, class_name, 64);
        log({{"focus", narrow(class_name)}});
    } else if (what == "getenv") {
        wchar_t value[256] = L"";
        const std::wstring name = widen(action["name"]);
        const bool set = GetEnvironmentVariableW(name.c_str(), value, 256) > 0;
        log({{"getenv", action["name"]}, {"value", set ? json(narrow(value)) : json()}});
    } else if (what == "audit") {
        json counts = json::object();
        for (const Object* object : objects)
            counts[std::string(object->kind->name) + "#" + std::to_string(object->serial)] = object->references;
        log({{"audit", counts}, {"registrations", registrations.size()}});
    }
}

void read_actions() {
    FILE* in = _wfopen(widen(actions_path).c_str(), L"rb");
    if (!in) return;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    fclose(in);
    // Only whole lines: the test may be half-way through writing one.
    while (actions_read < text.size()) {
        const size_t end = text.find('\n', actions_read);
        if (end == std::string::npos) break;
        const std::string line = text.substr(actions_read, end - actions_read);
        actions_read = end + 1;
        const json action = json::parse(line, nullptr, false);
        if (action.is_discarded())
            log({{"bad_action", line}});
        else
            play(action);
    }
}

void start_actions() {
    if (!actions_path.empty()) SetTimer(fake_window, actions_timer, 15, nullptr);
}

LRESULT CALLBACK fake_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == complete_message) {
        while (!completions.empty()) {
            const Completion done = completions.front();
            completions.pop_front();
            log({{"complete", done.result ? done.result->kind->name : "failure"}, {"outcome", hex(done.outcome)}});
            call_slot<HRESULT>(done.handler, invoke_slot, done.outcome, static_cast<void*>(done.result));
            release(done.handler);
            // The runtime's own reference to what it created is given up after the call.
            if (done.result) {
                object_release(done.result);
                log({{"completed", done.result->kind->name}, {"references_kept", done.result->references}});
            }
        }
        return 0;
    }
    if (message == WM_TIMER && wparam == actions_timer) {
        read_actions();
        return 0;
    }
    if (message == WM_TIMER && wparam == hang_timer) {
        raise_process_failed(2);
        return 0;
    }
    if (message == WM_TIMER && wparam == exit_timer) {
        folder_released();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

std::string apartment() {
    // S_FALSE: this thread is already single-threaded, as the runtime needs.
    const HRESULT outcome = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (outcome == S_FALSE) return "sta";
    if (outcome == RPC_E_CHANGED_MODE) return "mta";
    if (SUCCEEDED(outcome)) CoUninitialize();
    return "none";
}

// What the runtime reads of the options, in its order; `appended` is what a
// loader adds to the switches (the user's variable).
json read_options(IUnknown* options, const std::string& appended) {
    if (!options) return nullptr;
    void* held_options = nullptr;
    if (FAILED(query(options, iid_environment_options, &held_options))) return "no ICoreWebView2EnvironmentOptions";
    LPWSTR arguments = nullptr, language = nullptr, target = nullptr;
    BOOL single_sign_on = TRUE;
    call_slot<HRESULT>(held_options, 3, &arguments);
    call_slot<HRESULT>(held_options, 5, &language);
    call_slot<HRESULT>(held_options, 7, &target);
    call_slot<HRESULT>(held_options, 9, &single_sign_on);
    std::string effective = narrow(arguments);
    if (!appended.empty()) effective += (effective.empty() ? "" : " ") + appended;
    json read = {{"AdditionalBrowserArguments", text_or_null(arguments)},
                 {"Language", text_or_null(language)},
                 {"TargetCompatibleBrowserVersion", text_or_null(target)},
                 {"AllowSingleSignOnUsingOSPrimaryAccount", single_sign_on != FALSE},
                 {"browser_arguments", effective}};
    CoTaskMemFree(arguments);
    CoTaskMemFree(language);
    CoTaskMemFree(target);
    // A later options interface, asked of the same object (default: on).
    void* options5 = nullptr;
    if (SUCCEEDED(query(held_options, iid_environment_options5, &options5))) {
        BOOL tracking_prevention = TRUE;
        call_slot<HRESULT>(options5, 3, &tracking_prevention);
        read["EnableTrackingPrevention"] = tracking_prevention != FALSE;
        release(options5);
    }
    release(held_options);
    return read;
}

HRESULT start_environment(json entry, IUnknown* options, void* handler, const std::string& appended) {
    wchar_t background[64] = L"";
    const bool has_background = GetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", background, 64) > 0;
    void* held = nullptr;
    const HRESULT found = handler ? query(handler, iid_environment_completed, &held) : E_POINTER;
    entry["options"] = options != nullptr;
    entry["apartment"] = apartment();
    entry["default_background"] = has_background ? json(narrow(background)) : json();
    entry["query"] = hex(found);
    log(entry);
    if (FAILED(found)) return found;
    log({{"options_read", read_options(options, appended)}});
    const auto [stage, failure] = planned_failure("entry");
    if (stage == "entry") {
        release(held);
        return failure;
    }
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = fake_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"FakeWebView2Runtime";
    RegisterClassW(&window_class);
    if (!fake_window)
        fake_window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      window_class.hInstance, nullptr);
    actions_path = variable("TESSIVAR_FAKE_WEBVIEW2_ACTIONS");
    const auto [environment_stage, environment_failure] = planned_failure("environment");
    if (environment_stage == "environment") {
        complete_later(held, nullptr, environment_failure);
    } else if (folder_held) {
        complete_later(held, nullptr, HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    } else {
        environment = make(environment_kind);
        complete_later(held, environment, S_OK);
    }
    return S_OK;
}

}  // namespace

#if defined(FAKE_LOADER)
// Microsoft's loader: finds a runtime (here: itself) and appends the user's
// WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS to the options' switches.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    LPCWSTR browser_folder, LPCWSTR user_data_folder, IUnknown* options, void* handler) {
    return start_environment({{"call", "CreateCoreWebView2EnvironmentWithOptions"},
                              {"browser_folder", text_or_null(browser_folder)},
                              {"user_data_folder", narrow(user_data_folder)}},
                             options, handler, variable("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"));
}
#else
// The copy without the entry point exports the same code under another name.
#ifdef FAKE_WITHOUT_ENTRY
#define FAKE_ENTRY_NAME NotTheRuntimeEntryPoint
#else
#define FAKE_ENTRY_NAME CreateWebViewEnvironmentWithOptionsInternal
#endif

// The runtime's own entry point reads the options as they are.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE FAKE_ENTRY_NAME(bool check_running_instance,
                                                                           int runtime_kind, LPCWSTR user_data_folder,
                                                                           IUnknown* options, void* handler) {
    return start_environment({{"call", "CreateWebViewEnvironmentWithOptionsInternal"},
                              {"check_running_instance", check_running_instance},
                              {"runtime_kind", runtime_kind},
                              {"user_data_folder", narrow(user_data_folder)}},
                             options, handler, "");
}
#endif

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return S_FALSE; }

// Unloaded by FreeLibrary (reserved is null) while the process goes on, or
// let go as the process ends (reserved is not null): the first is what the
// program must never do to the runtime.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) this_module = module;
    if (reason == DLL_PROCESS_DETACH) log({{"detach", reserved == nullptr ? "FreeLibrary" : "process exit"}});
    return TRUE;
}

// For the benchmark (bench/wine_webview2.cpp): raises one event `runs` times
// without logging and stores each call's time in microseconds, from before
// the event until the program has answered (a request's body read, a
// message's reply posted). `kind` is "request" (text: the URI) or "message"
// (text: the JSON, source: the sender's URI). Returns how many ran.
extern "C" __declspec(dllexport) int FakeWebView2Time(const char* kind, const char* text, const char* source, int runs,
                                                      double* microseconds) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    quiet = true;
    int done = 0;
    for (; done < runs; ++done) {
        QueryPerformanceCounter(&start);
        if (std::string(kind) == "request") {
            play_request({{"uri", text}});
        } else {
            Object* args = make(message_args_kind, {{"source", source}, {"json", text}});
            raise(message_received, args);
            object_release(args);
        }
        QueryPerformanceCounter(&end);
        microseconds[done] = double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart);
    }
    quiet = false;
    return done;
}
