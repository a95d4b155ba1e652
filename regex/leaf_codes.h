#pragma once
// Every leaf class of the code tree.
#include "regex/anchor_codes.h"
#include "regex/char_codes.h"
#include "regex/class_codes.h"
#include "regex/code.h"
#include "regex/reference_codes.h"
