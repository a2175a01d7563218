#include "ListOps.h"
