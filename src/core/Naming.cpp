#include "Naming.h"
