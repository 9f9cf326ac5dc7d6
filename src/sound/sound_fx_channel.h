#pragma once
// The three effect channels. First: level objects, win and award screens; Second: the consent
// screen; Third: menu clicks, never held by SoundManager::Pause.
#include "platform/core/codec.h"

enum class SoundFXChannel { First = 0, Second = 1, Third = 2 };

WK_ENUM_NAMES(SoundFXChannel, "First", "Second", "Third");
