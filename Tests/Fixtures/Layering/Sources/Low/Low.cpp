#include "Low/Public.hpp"
#include "Private/Secret.hpp"
