// Where a Vup account keeps its settings: the protocols manager's per-account
// values in the plug-in (CProtocolsSettingsStore), a map in tests.
#pragma once

#include <windows.h>

#include <vector>

#include "CJuxString.h"

class IVupSettingsStore {
public:
    virtual ~IVupSettingsStore() = default;

    // Each getter gives false, out untouched, when the value is missing, has
    // another width, or the store cannot be reached.
    virtual bool GetString(int account, const CJuxString& key, CJuxString& out) = 0;
    virtual bool GetBinary(int account, const CJuxString& key, std::vector<BYTE>& out) = 0;
    virtual bool GetWord(int account, const CJuxString& key, WORD& out) = 0;
    virtual bool GetByte(int account, const CJuxString& key, BYTE& out) = 0;
    virtual void SetString(int account, const CJuxString& key, const CJuxString& value) = 0;
    virtual void SetBinary(int account, const CJuxString& key, const BYTE* data, int size) = 0;
    virtual void SetWord(int account, const CJuxString& key, WORD value) = 0;
    virtual void SetByte(int account, const CJuxString& key, BYTE value) = 0;
};
