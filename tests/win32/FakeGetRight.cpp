// A stand-in for the GetRight download manager: its DDE service "GetRight", topic "DownloadInfo",
// answers the items given as "N=text" arguments ("*=text" answers every item); "--stall N MS" keeps a request for item N
// waiting that long first. It sets the event named by its first argument once it listens, and
// runs until it is ended.
#include <windows.h>
#include <ddeml.h>

#include <map>
#include <string>

namespace {

DWORD g_instance = 0;
HSZ g_topic = nullptr;
std::map<std::string, std::string> g_items;
std::string g_stall;
DWORD g_stallMs = 0;

HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ topic, HSZ item, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    if (type == XTYP_CONNECT)
        return reinterpret_cast<HDDEDATA>(uintptr_t(DdeCmpStringHandles(topic, g_topic) == 0));
    if (type != XTYP_REQUEST)
        return nullptr;
    char name[32] {};
    DdeQueryStringA(g_instance, item, name, sizeof name, CP_WINANSI);
    if (g_stall == name)
        Sleep(g_stallMs);
    auto found = g_items.find(name);
    if (found == g_items.end())
        found = g_items.find("*");
    if (found == g_items.end())
        return nullptr;
    std::string& text = found->second;
    return DdeCreateDataHandle(g_instance, reinterpret_cast<BYTE*>(text.data()), DWORD(text.size() + 1), 0, item,
        CF_TEXT, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    for (int i = 2; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--stall" && i + 2 < argc) {
            g_stall = argv[i + 1];
            g_stallMs = DWORD(std::stoul(argv[i + 2]));
            i += 2;
        } else if (size_t equals = argument.find('='); equals != std::string::npos) {
            g_items[argument.substr(0, equals)] = argument.substr(equals + 1);
        }
    }
    if (DdeInitializeA(&g_instance, &Callback, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR)
        return 1;
    HSZ service = DdeCreateStringHandleA(g_instance, "GetRight", CP_WINANSI);
    g_topic = DdeCreateStringHandleA(g_instance, "DownloadInfo", CP_WINANSI);
    if (!DdeNameService(g_instance, service, nullptr, DNS_REGISTER))
        return 1;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
