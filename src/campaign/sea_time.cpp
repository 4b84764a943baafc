// The sea's time of day (sky, water and fog colour by the hour) and the battle's fog range.
#include "campaign/sea_file.h"

#include "app/game.h"

namespace zv {

namespace {

struct Look {
    int fog[3];
    const char* sky;
    const char* water;
    float fogEndFactor;  // of the draw distance, for the computer's clock
};

// The looks of the four parts of the day: morning, day, evening, night.
const Look kSeaTime[4] = {
    {{150, 140, 215}, "Media\\Model\\sky0.mqo", "Media\\Model\\water1.mqo", 0.0f},
    {{255, 255, 255}, "Media\\Model\\sky1.mqo", "Media\\Model\\water1.mqo", 0.0f},
    {{255, 80, 80}, "Media\\Model\\sky2.mqo", "Media\\Model\\water2.mqo", 0.0f},
    {{20, 40, 80}, "Media\\Model\\sky3.mqo", "Media\\Model\\water1.mqo", 0.0f},
};
const Look kRealTime[4] = {
    {{150, 140, 215}, "Media\\Model\\sky0.mqo", "Media\\Model\\water4.mqo", 0.9f},
    {{255, 255, 255}, "Media\\Model\\sky1.mqo", "Media\\Model\\water1.mqo", 1.0f},
    {{255, 80, 80}, "Media\\Model\\sky2.mqo", "Media\\Model\\water2.mqo", 0.85f},
    {{20, 40, 80}, "Media\\Model\\sky3.mqo", "Media\\Model\\water3.mqo", 0.8f},
};

// The part of the day of an hour, -1 for no hour of the day (24 counts as night).
int PartOfDay(int hour) {
    if (hour >= 5 && hour <= 10) return 0;
    if (hour >= 11 && hour <= 15) return 1;
    if (hour >= 16 && hour <= 19) return 2;
    if ((hour >= 20 && hour <= 24) || (hour >= 0 && hour <= 4)) return 3;
    return -1;
}

void ReleaseSkyAndWater(Game& g) {
    MissionSetup& s = g.mission.setup;
    for (int* model : {&s.skyModel, &s.waterModel}) {
        if (*model != kit::kInvalid) g.kit.DeleteModel(*model);
        *model = kit::kInvalid;
    }
}

// Loads the part of the day's sky and water and sets its fog colour; the water is scaled here.
void UseLook(Game& g, const Look& look) {
    MissionSetup& s = g.mission.setup;
    for (int k = 0; k < 3; ++k) s.fogColour[k] = look.fog[k];
    g.kit.SetFogColour(look.fog[0], look.fog[1], look.fog[2]);
    s.skyModel = g.kit.LoadModel(look.sky);
    s.waterModel = g.kit.LoadModel(look.water);
    g.kit.SetModelScale(s.waterModel, {20.0f, 1.0f, 20.0f});
}

}  // namespace

void ApplySeaTime(Game& g, int hour) {
    ReleaseSkyAndWater(g);
    const int part = PartOfDay(hour);
    if (part < 0) return;
    UseLook(g, kSeaTime[part]);
    const float across = 0.0019f * g.settings.ViewFar;
    g.kit.SetModelScale(g.mission.setup.skyModel, {across, 10.0f, across});
}

void ApplyRealTime(Game& g) {
    int hour = g.kit.LocalTime().hour;
    if (hour < 0 || hour > 23) hour = 12;
    ReleaseSkyAndWater(g);
    const Look& look = kRealTime[PartOfDay(hour)];
    UseLook(g, look);
    g.kit.SetFogRange(0.0f, look.fogEndFactor * g.settings.ViewFar - 100.0f);
    g.kit.SetModelScale(g.mission.setup.skyModel, {19.0f, 10.0f, 19.0f});
}

void ApplyMissionFog(Game& g) {
    const MissionSetup& s = g.mission.setup;
    switch (s.fogMode) {
        case 1: g.kit.SetFogRange(s.fogStart, s.fogEnd); break;
        case 2: g.kit.SetFogRange(s.fogStart, s.fogEnd * g.settings.ViewFar); break;
        default: g.kit.SetFogRange(g.settings.FogStart, g.settings.FogEnd); break;
    }
}

}  // namespace zv
