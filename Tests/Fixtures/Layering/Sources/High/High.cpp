#include "Low/Private/Secret.hpp"
#include "Low/Public.hpp"
