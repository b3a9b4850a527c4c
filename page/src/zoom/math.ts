// The magnifier's computations, free of state so they can be checked alone.
import hostFacts from '../shell/hostFacts.json';

export interface Point {
  x: number;
  y: number;
}

/** Position and size in physical pixels, and physical pixels per logical pixel. */
export interface MonitorRecord {
  x: number;
  y: number;
  width: number;
  height: number;
  scale: number;
}

/** Lens size in logical pixels at zoom factor 1. */
export const baseWidth = hostFacts.lensBaseSize.width;
export const baseHeight = hostFacts.lensBaseSize.height;
export const zoomBase = 1.5;
/** The custom property that carries the zoom factor to the picture's scale (style.css). */
export const zoomFactorProperty = '--0b296276';
export const minLevel = 0;
export const maxLevel = 4;
/** A wheel delta of 100 moves the target by one level. */
export const wheelDivisor = 100;
/** Each frame covers this share of the remaining distance. */
export const smoothingFactor = 0.3;
/** The first step of an activation jumps straight to its targets. */
export const snapFactor = 1;

export const initialMonitor: Readonly<MonitorRecord> = {
  x: 0,
  y: 0,
  width: 0,
  height: 0,
  scale: 1,
};

/** Kept in exactly this form so that k = 1 gives b exactly. */
export function lerp(a: number, b: number, k: number): number {
  return a * (1 - k) + b * k;
}

export function zoomFactor(level: number): number {
  return zoomBase ** level;
}

export function windowSize(scale: number): { width: number; height: number } {
  return { width: scale * baseWidth, height: scale * baseHeight };
}

/** The new target level after a wheel event; the delta mode is not consulted. */
export function wheelTarget(targetLevel: number, deltaY: number): number {
  const level = targetLevel - deltaY / wheelDivisor;
  return Math.min(maxLevel, Math.max(minLevel, level));
}

/** Reads the host's "x;y" physical-pixel text into logical pixels. */
export function parseCursor(text: string, scaleFactor: number): Point {
  const [x = '', y = ''] = text.split(';');
  return { x: parseInt(x) / scaleFactor, y: parseInt(y) / scaleFactor };
}

/**
 * Whether the cursor (in the monitor's logical pixels) lies off a monitor
 * that has a size: the monitor record then no longer holds the cursor.
 */
export function offMonitor(cursor: Point, monitor: MonitorRecord): boolean {
  if (!(monitor.width > 0 && monitor.height > 0)) return false;
  const left = monitor.x / monitor.scale;
  const top = monitor.y / monitor.scale;
  return (
    cursor.x < left ||
    cursor.y < top ||
    cursor.x >= left + monitor.width / monitor.scale ||
    cursor.y >= top + monitor.height / monitor.scale
  );
}

/** Where the window's top-left corner goes to centre the lens on the cursor. */
export function targetOriginFor(cursor: Point, scale: number): Point {
  return { x: cursor.x - (scale * baseWidth) / 2, y: cursor.y - (scale * baseHeight) / 2 };
}

export interface SmoothState {
  currentLevel: number;
  targetLevel: number;
  smoothedOrigin: Point;
  targetOrigin: Point;
}

/** One smoothing step: the level (not the factor) and the origin move by k. */
export function smooth(
  state: SmoothState,
  k: number,
): { currentLevel: number; smoothedOrigin: Point } {
  return {
    currentLevel: lerp(state.currentLevel, state.targetLevel, k),
    smoothedOrigin: {
      x: lerp(state.smoothedOrigin.x, state.targetOrigin.x, k),
      y: lerp(state.smoothedOrigin.y, state.targetOrigin.y, k),
    },
  };
}

/**
 * The window position for a target origin. Clamped to the monitor, lower
 * bound first and upper bound last, so a lens larger than the monitor sits
 * on its right (bottom) edge.
 */
export function placement(
  targetOrigin: Point,
  scale: number,
  monitor: MonitorRecord,
  clamped: boolean,
): Point {
  if (!clamped) return targetOrigin;
  const left = monitor.x / monitor.scale;
  const top = monitor.y / monitor.scale;
  return {
    x: Math.min(
      Math.max(targetOrigin.x, left),
      left + monitor.width / monitor.scale - scale * baseWidth,
    ),
    y: Math.min(
      Math.max(targetOrigin.y, top),
      top + monitor.height / monitor.scale - scale * baseHeight,
    ),
  };
}

// CSS string escapes; a newline cannot stand in a CSS string as it is.
const cssStringEscapes: Record<string, string> = {
  '\\': '\\\\',
  '"': '\\"',
  '\n': '\\a ',
  '\r': '\\d ',
  '\f': '\\c ',
};

/**
 * A quoted CSS url(). Unquoted, the characters ' ( ) that percent-encoding
 * leaves in a path would make the web view reject the image.
 */
export function cssUrl(url: string): string {
  return `url("${url.replace(/[\\"\n\r\f]/g, (c) => cssStringEscapes[c])}")`;
}

export interface ImageStyle {
  backgroundImage: string;
  backgroundPosition: string;
  backgroundSize: string;
}

/** Lays the screenshot out at one CSS pixel per logical pixel of its monitor. */
export function imageStyle(
  screenshotPath: string,
  smoothedOrigin: Point,
  monitor: MonitorRecord,
): ImageStyle {
  const x = -smoothedOrigin.x + monitor.x / monitor.scale;
  const y = -smoothedOrigin.y + monitor.y / monitor.scale;
  return {
    backgroundImage: cssUrl(screenshotPath),
    backgroundPosition: `${x}px ${y}px`,
    backgroundSize: `${monitor.width / monitor.scale}px ${monitor.height / monitor.scale}px`,
  };
}
