// The features of the notch page, in the order they subscribe.

import type { NotchFeature } from "./features";
import { clipFeature } from "./tabs/clip/clipEvents";
import { focusFeature } from "./tabs/focus/focusEvents";
import { mediaFeature } from "./tabs/media/mediaEvents";
import { lyricsFeature } from "./tabs/media/lyricsEvents";
import { notifFeature } from "./tabs/notifs/notifEvents";
import { shelfFeature } from "./tabs/shelf/shelfEvents";
import { systemFeature } from "./tabs/system/systemEvents";
import { weatherFeature } from "./tabs/weather/weatherState";
import { calendarFeature } from "./tabs/calendar/calendarFeed";

export const kNotchFeatures: readonly NotchFeature[] = [mediaFeature, lyricsFeature, notifFeature, clipFeature, shelfFeature, focusFeature, systemFeature, weatherFeature, calendarFeature];
