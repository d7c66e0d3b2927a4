/*
 * Keeps one shared services record, replaced whole on set and read by reference.
 */
#include "PreferencesServices.h"

namespace {

PreferencesServices g_services;

}  // namespace

void SetPreferencesServices(const PreferencesServices& services) { g_services = services; }

const PreferencesServices& GetPreferencesServices() { return g_services; }
