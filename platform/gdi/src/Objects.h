// The small drawing objects, for code that uses several of them.
#pragma once

#include "Bitmap.h"
#include "Brush.h"
#include "Icon.h"
#include "Pen.h"
#include "Region.h"
