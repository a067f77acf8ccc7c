#include "signalling_relay.h"
