#include "ProtocolsTestSupport.h"
