#pragma once

#include "EncoderArgs.h"
#include "Profile.h"

#include <QString>

// Changes one parameter's shown value as a user could in the editors, for
// front ends that take parameters as text ("Bit Rate=1200k"). Names and
// captions are matched with letter case ignored, as the editors match them:
// a pick parameter takes one of its captions (shown as the profile spells
// it), a free parameter any text; a fixed parameter cannot be changed.
// Returns why the setting was refused, naming the parameter or the value;
// empty when shown now holds the new value.
QString ApplyParameterSetting(const Profile &profile, EditorValues &shown, const QString &name,
                              const QString &value);
