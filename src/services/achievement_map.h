#pragma once
// The achievement table of the scene: one entry per achievement the game reports. `Name` is the
// name code reports and the preference key of the step counter; the icon is a sprite in
// data/art; names and descriptions come from the entry itself or, with localisation on, from the
// text table by the two IDs.
//
//   {"Name": "Fan", "localImage": "award_fan", "localName": "Windmaker",
//    "localDescription": "Switch 50 fans", "localised_Name": "award_fan_name",
//    "localised_Description": "award_fan_text", "ID_android": "achievement_...",
//    "countOfSteps": 50}
#include <string>

#include "platform/core/codec.h"

struct AchievementMap {
    struct AchievementEntry {
        std::string Name;
        std::string localImage;
        std::string localName;
        std::string localDescription;
        std::string localised_Name;
        std::string localised_Description;
        std::string ID_ios;
        std::string ID_android;
        std::string ID_amazon;
        int countOfSteps = 1;
        bool isOpen = false;  // run-time only: unlocked

        static void Describe(wk::FieldSet<AchievementEntry>& f) {
            f.Field("Name", &AchievementEntry::Name)
                .Field("localImage", &AchievementEntry::localImage)
                .Field("localName", &AchievementEntry::localName)
                .Field("localDescription", &AchievementEntry::localDescription)
                .Field("localised_Name", &AchievementEntry::localised_Name)
                .Field("localised_Description", &AchievementEntry::localised_Description)
                .Field("ID_ios", &AchievementEntry::ID_ios)
                .Field("ID_android", &AchievementEntry::ID_android)
                .Field("ID_amazon", &AchievementEntry::ID_amazon)
                .Field("countOfSteps", &AchievementEntry::countOfSteps);
        }
    };
};
