// The right end of the capsule: count, update, connectivity, weather, volume, clock, show desktop.

import {
  Battery,
  BatteryCharging,
  Bluetooth,
  BluetoothConnected,
  BluetoothOff,
  Cloud,
  CloudDrizzle,
  CloudLightning,
  CloudRain,
  CloudSnow,
  Download,
  Monitor,
  Sun,
  Volume2,
  VolumeX,
  Wifi,
  WifiOff,
} from "lucide-preact";
import { useRef } from "preact/hooks";
import { clockParts, shortDate } from "../notch/clockText";
import { clampVolume, connectivityTooltip, kTexts, podWeatherGlyph, toggledVolume, updateTooltip, weatherTooltip, wheelVolume } from "./podTexts";
import type { TaskbarController } from "./taskbarStore";

const kWeatherIcons = { sun: Sun, rain: CloudRain, drizzle: CloudDrizzle, storm: CloudLightning, snow: CloudSnow, cloud: Cloud };

function VolumeChip({ ctl }: { ctl: TaskbarController }) {
  const s = ctl.state;
  const a = ctl.actions;
  const slider = useRef<HTMLDivElement>(null);
  const level = s.audio.master_volume;
  const muted = s.audio.master_muted || level <= 0;
  const fromPointer = (e: PointerEvent) => {
    const box = slider.current?.getBoundingClientRect();
    if (box && box.width > 0) a.setVolume(clampVolume((e.clientX - box.left) / box.width));
  };
  return (
    <div
      class="zt-chip zt-volume"
      title={kTexts.volume}
      onPointerEnter={() => a.setVolumeOpen(true)}
      onPointerLeave={(e) => {
        if (!(e.buttons & 1)) a.setVolumeOpen(false);
      }}
      onWheel={(e) => {
        e.preventDefault();
        a.setVolume(wheelVolume(level, e.deltaY));
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        a.setMode("connectivity");
      }}
    >
      <button type="button" class="zt-plain" aria-label={muted ? "Unmute" : "Mute"} onClick={() => a.setVolume(toggledVolume(level, muted))}>
        {muted ? <VolumeX size={15} aria-hidden="true" /> : <Volume2 size={15} aria-hidden="true" />}
      </button>
      {s.volumeOpen && (
        <div
          ref={slider}
          class="zt-slider"
          role="slider"
          aria-label="Volume"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(level * 100)}
          onPointerDown={(e) => {
            (e.currentTarget as HTMLElement).setPointerCapture?.(e.pointerId);
            fromPointer(e);
          }}
          onPointerMove={(e) => e.buttons & 1 && fromPointer(e)}
        >
          <div class="zt-slider-fill" style={{ width: `${muted ? 0 : level * 100}%` }} />
        </div>
      )}
      <span class="zt-percent">{muted ? 0 : Math.round(level * 100)}%</span>
    </div>
  );
}

export function SystemPod({ ctl }: { ctl: TaskbarController }) {
  const s = ctl.state;
  const a = ctl.actions;
  const c = s.connectivity;
  const w = s.weather;
  const now = new Date(s.clock);
  const WeatherIcon = w ? kWeatherIcons[podWeatherGlyph(w.icon)] : Cloud;
  return (
    <div class="zt-pod">
      {s.updateProgress ? (
        <span class="zt-chip zt-update-progress">{Math.round(s.updateProgress.percent)}%</span>
      ) : (
        s.update?.update_available && (
          <button type="button" class="zt-chip zt-update" title={updateTooltip(s.update.latest_version)} onClick={a.installUpdate}>
            <Download size={13} aria-hidden="true" /> Update
          </button>
        )
      )}
      {c && (
        <button type="button" class="zt-chip" title={connectivityTooltip(c)} data-testid="taskbar-connectivity" onClick={() => a.setMode("connectivity")}>
          {c.wifi_connected ? <Wifi size={14} aria-hidden="true" /> : <WifiOff size={14} class="off" aria-hidden="true" />}
          {c.bluetooth_devices.length > 0 ? (
            <BluetoothConnected size={14} aria-hidden="true" />
          ) : c.bluetooth_enabled ? (
            <Bluetooth size={14} aria-hidden="true" />
          ) : (
            <BluetoothOff size={14} class="off" aria-hidden="true" />
          )}
          {c.power?.has_battery && (
            <span class="zt-battery">
              {c.power.charging ? <BatteryCharging size={14} aria-hidden="true" /> : <Battery size={14} aria-hidden="true" />}
              {c.power.battery_percent}%
            </span>
          )}
        </button>
      )}
      {w && (
        <span class="zt-chip" title={weatherTooltip(w)}>
          <WeatherIcon size={14} aria-hidden="true" />
          {Math.round(w.temp)}°
        </span>
      )}
      <VolumeChip ctl={ctl} />
      <span
        class="zt-clock"
        title={shortDate(now)}
        data-testid="taskbar-clock"
        onPointerEnter={() => a.setClockDateShown(true)}
        onPointerLeave={() => a.setClockDateShown(false)}
      >
        {clockParts(now).time} {clockParts(now).meridiem}
        {s.clockDateShown && <span class="zt-date"> · {shortDate(now)}</span>}
      </span>
      <button type="button" class="zt-round" title={kTexts.showDesktop} aria-label={kTexts.showDesktop} onClick={a.showDesktop}>
        <Monitor size={15} aria-hidden="true" />
      </button>
    </div>
  );
}
