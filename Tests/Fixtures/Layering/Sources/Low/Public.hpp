#pragma once

#include "Low/Private/Secret.hpp"
