// The phone's connection manager. On this build the data link is always up:
// a request is connected at once and the provider offers no proxy, unless the
// environment variable JUX_CONNMGR_PROXY ("type:host:port[:user:password]",
// type http, socks4 or socks5) makes it report one (tests use it).
#pragma once

#include "wintypes.h"

#define CONNMGR_STATUS_UNKNOWN 0x00
#define CONNMGR_STATUS_CONNECTED 0x10
#define CONNMGR_STATUS_SUSPENDED 0x11
#define CONNMGR_STATUS_DISCONNECTED 0x20
#define CONNMGR_STATUS_CONNECTIONFAILED 0x21
#define CONNMGR_STATUS_CONNECTIONCANCELED 0x22
#define CONNMGR_STATUS_CONNECTIONDISABLED 0x23
#define CONNMGR_STATUS_NOPATHTODESTINATION 0x24
#define CONNMGR_STATUS_WAITINGFORPATH 0x25
#define CONNMGR_STATUS_WAITINGFORPHONE 0x26
#define CONNMGR_STATUS_PHONEOFF 0x27
#define CONNMGR_STATUS_EXCLUSIVECONFLICT 0x28
#define CONNMGR_STATUS_NORESOURCES 0x29
#define CONNMGR_STATUS_CONNECTIONLINKFAILED 0x2A
#define CONNMGR_STATUS_AUTHENTICATIONFAILED 0x2B
#define CONNMGR_STATUS_NOPATHWITHPROPERTY 0x2C

#define CONNMGR_PARAM_GUIDDESTNET 0x1
#define CONNMGR_FLAG_PROXY_HTTP 0x1
#define CONNMGR_FLAG_PROXY_SOCKS4 0x4
#define CONNMGR_FLAG_PROXY_SOCKS5 0x8
#define CONNMGR_FLAG_SUSPEND_AWARE 0x10
#define CONNMGR_PRIORITY_USERINTERACTIVE 0x8000

struct CONNMGR_GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

struct CONNMGR_CONNECTIONINFO {
    DWORD cbSize;
    DWORD dwParams;
    DWORD dwFlags;
    DWORD dwPriority;
    BOOL bExclusive;
    BOOL bDisabled;
    CONNMGR_GUID guidDestNet;
    HWND hWnd;
    UINT uMsg;
    LPARAM lParam;
    ULONG ulMaxCost;
    ULONG ulMinRcvBw;
    ULONG ulMaxConnLatency;
};

// Proxy description returned by the provider (ConnMgrProviderMessage).
#define CONNMGR_PROXY_HTTP 1
#define CONNMGR_PROXY_SOCKS4 4
#define CONNMGR_PROXY_SOCKS5 8
struct PROXY_CONFIG {
    DWORD dwType;
    BOOL iFlags;
    WCHAR szProxyServer[256];  // "host:port"
    WCHAR szUsername[128];
    WCHAR szPassword[128];
    WCHAR szProxyOverride[128];
    WCHAR szExtraInfo[32];
};

extern const CONNMGR_GUID IID_ConnPrv_IProxyExtension;

HRESULT ConnMgrMapURL(LPCWSTR url, CONNMGR_GUID* destNet, DWORD* index);
HRESULT ConnMgrEstablishConnection(const CONNMGR_CONNECTIONINFO* info, HANDLE* connection);
HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status);
HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cache);
// Test hook of this build: every data connection reports `status` from now
// on (a link that drops or is suspended); 0 returns to the normal link.
void ConnMgrSimulateStatus(DWORD status);

HRESULT ConnMgrProviderMessage(HANDLE connection, const CONNMGR_GUID* provider, DWORD* index, DWORD msg1, DWORD msg2,
                               BYTE* params, ULONG paramsSize);
