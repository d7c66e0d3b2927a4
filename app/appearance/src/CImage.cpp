/*
 * Defines the picture base's virtual destructor, so derived pictures can be deleted through it.
 */
#include "CImage.h"

CImage::~CImage() = default;
