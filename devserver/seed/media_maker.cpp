#include "media_maker.h"
