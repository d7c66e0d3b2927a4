/*
 * Holds one pointer-sized integer, set at construction, as an event argument.
 */
#include "CEventArgInt.h"

CEventArgInt::CEventArgInt(intptr_t value) : m_value(value) {}

CEventArgInt::~CEventArgInt() = default;
