import { describe, expect, it } from 'vitest';
import {
  cssUrl,
  imageStyle,
  initialMonitor,
  lerp,
  offMonitor,
  parseCursor,
  placement,
  smooth,
  targetOriginFor,
  wheelTarget,
  windowSize,
  zoomFactor,
  type MonitorRecord,
} from './math';

const wide: MonitorRecord = { x: 1920, y: 0, width: 2560, height: 1440, scale: 1.25 };
const small: MonitorRecord = { x: 0, y: 0, width: 1280, height: 720, scale: 1.5 };

describe('the wheel', () => {
  it.each([
    [0, -100, 1],
    [0, -1000, 4],
    [1, 250, 0],
    [0, -30, 0.3],
    [4, -100, 4],
    [2, 100, 1],
  ])('moves a target of %s by a deltaY of %s to %s', (from, deltaY, to) => {
    expect(wheelTarget(from, deltaY)).toBe(to);
  });
});

describe('the zoom levels', () => {
  it.each([
    [0, 1, 256, 128],
    [1, 1.5, 384, 192],
    [2, 2.25, 576, 288],
    [3, 3.375, 864, 432],
    [4, 5.0625, 1296, 648],
  ])('level %s gives factor %s and a %s by %s window', (level, factor, width, height) => {
    expect(zoomFactor(level)).toBe(factor);
    expect(windowSize(factor)).toEqual({ width, height });
  });
});

describe('the smoothing', () => {
  it('covers 30 % of the remaining level distance per step', () => {
    const covered: number[] = [];
    let state = {
      currentLevel: 0,
      targetLevel: 1,
      smoothedOrigin: { x: 0, y: 0 },
      targetOrigin: { x: 0, y: 0 },
    };
    for (let i = 0; i < 4; i++) {
      state = { ...state, ...smooth(state, 0.3) };
      covered.push(state.currentLevel);
    }
    expect(covered.map((c) => +c.toFixed(10))).toEqual([0.3, 0.51, 0.657, 0.7599]);
  });

  it('lands exactly on its targets with k = 1', () => {
    const state = {
      currentLevel: 0.1,
      targetLevel: 2.7,
      smoothedOrigin: { x: 0.3, y: -9.1 },
      targetOrigin: { x: -123.45, y: 1e7 / 3 },
    };
    expect(smooth(state, 1)).toEqual({ currentLevel: 2.7, smoothedOrigin: state.targetOrigin });
  });

  // 164.21238663391068 + (14477.443027724801 − 164.21238663391068) × 1 misses b
  // by one ulp; the end points must be met exactly.
  it.each([
    [164.21238663391068, 14477.443027724801, 1, 14477.443027724801],
    [164.21238663391068, 14477.443027724801, 0, 164.21238663391068],
    [-123.45, 1e7 / 3, 1, 1e7 / 3],
    [2, 4, 0.5, 3],
    [0, 10, 0.25, 2.5],
    [10, 0, 0.25, 7.5],
  ])('lerp(%d, %d, %d) is %d', (a, b, k, expected) => {
    expect(lerp(a, b, k)).toBe(expected);
  });
});

describe('the cursor text', () => {
  it.each([
    ['10;20', 2, { x: 5, y: 10 }],
    ['-1500;300', 1, { x: -1500, y: 300 }],
    [' 7px;+8', 1, { x: 7, y: 8 }],
    ['12', 1, { x: 12, y: NaN }],
    ['x;1', 1, { x: NaN, y: 1 }],
  ])('reads "%s" at scale factor %s as %o', (text, factor, point) => {
    expect(parseCursor(text, factor)).toEqual(point);
  });

  it.each([
    [{ x: 0, y: 0 }, false],
    [{ x: 1599.5, y: 899.5 }, false],
    [{ x: 1600, y: 10 }, true],
    [{ x: 10, y: 900 }, true],
    [{ x: -0.5, y: 10 }, true],
    [{ x: 10, y: -1 }, true],
  ])('finds %o off the 1600 by 900 monitor: %s', (cursor, off) => {
    expect(offMonitor(cursor, { x: 0, y: 0, width: 1600, height: 900, scale: 1 })).toBe(off);
  });

  it('counts a scaled monitor in its logical pixels, and a monitor without size holds every cursor', () => {
    const scaled = { x: 3200, y: 0, width: 2560, height: 1440, scale: 2 };
    expect(offMonitor({ x: 1600, y: 0 }, scaled)).toBe(false);
    expect(offMonitor({ x: 2879, y: 719 }, scaled)).toBe(false);
    expect(offMonitor({ x: 2880, y: 0 }, scaled)).toBe(true);
    expect(offMonitor({ x: 1599, y: 0 }, scaled)).toBe(true);
    expect(offMonitor({ x: -5000, y: 9 }, initialMonitor)).toBe(false);
  });

  it('centres the lens on the cursor', () => {
    expect(targetOriginFor({ x: 5, y: 10 }, 1)).toEqual({ x: -123, y: -54 });
  });
});

describe('the placement', () => {
  it.each([
    ['unclamped', { x: -5000, y: 9000 }, 0, wide, false, { x: -5000, y: 9000 }],
    ['left and top at level 0', { x: 0, y: -50 }, 0, wide, true, { x: 1536, y: 0 }],
    ['right and bottom at level 0', { x: 9999, y: 9999 }, 0, wide, true, { x: 3328, y: 1024 }],
    ['left and top at level 4', { x: 0, y: -50 }, 4, wide, true, { x: 1536, y: 0 }],
    ['right and bottom at level 4', { x: 9999, y: 9999 }, 4, wide, true, { x: 2288, y: 504 }],
    ['inside', { x: 2000, y: 500 }, 0, wide, true, { x: 2000, y: 500 }],
    [
      'a lens larger than the monitor, from the top left',
      { x: -100, y: -100 },
      4,
      small,
      true,
      { x: 1280 / 1.5 - 1296, y: -168 },
    ],
    [
      'a lens larger than the monitor, from the bottom right',
      { x: 900, y: 900 },
      4,
      small,
      true,
      { x: 1280 / 1.5 - 1296, y: -168 },
    ],
    ['the initial record', { x: 10, y: 10 }, 0, initialMonitor, true, { x: -256, y: -128 }],
  ])('keeps %s', (_, target, level, monitor, clamped, expected) => {
    expect(placement(target, zoomFactor(level), monitor, clamped)).toEqual(expected);
  });

  it('puts the oversized lens at about (−442.67, −168)', () => {
    const at = placement({ x: 0, y: 0 }, zoomFactor(4), small, true);
    expect(at.x).toBeCloseTo(-442.67, 2);
  });
});

describe('the image style', () => {
  it('lays the screenshot out in logical pixels of its monitor', () => {
    expect(imageStyle('asset://localhost/a.png?1', { x: 1600.5, y: 10 }, wide)).toEqual({
      backgroundImage: 'url("asset://localhost/a.png?1")',
      backgroundPosition: '-64.5px -10px',
      backgroundSize: '2048px 1152px',
    });
  });

  it('writes numbers in their shortest round-tripping form', () => {
    expect(imageStyle('', { x: 0.1 + 0.2, y: 0 }, small).backgroundSize).toBe(
      '853.3333333333334px 480px',
    );
    expect(imageStyle('', { x: 0.1 + 0.2, y: 0 }, small).backgroundPosition).toBe(
      '-0.30000000000000004px 0px',
    );
  });

  it.each([
    ['', 'url("")'],
    [
      "asset://localhost/C%3A%2FUsers%2FO'Brien%20(x)",
      `url("asset://localhost/C%3A%2FUsers%2FO'Brien%20(x)")`,
    ],
    ['a"b\\c\nd', 'url("a\\"b\\\\c\\a d")'],
  ])('quotes the URL %j as %s', (url, css) => {
    expect(cssUrl(url)).toBe(css);
  });
});
