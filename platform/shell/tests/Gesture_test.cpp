#include "aygshell.h"
