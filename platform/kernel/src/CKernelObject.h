// Base of every object a HANDLE can name (threads, events, files, searches).
#pragma once

class CKernelObject
{
public:
    CKernelObject() = default;
    CKernelObject(const CKernelObject&) = delete;
    CKernelObject& operator=(const CKernelObject&) = delete;
    virtual ~CKernelObject() = default;
};
