#include "Low/Public.hpp"
