import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApp, type App as VueApp } from 'vue';
import { FakeShell } from '../shell/fakeShell';
import { setTransport } from '../shell';
import { controlFrames, controlPictures, settle } from '../testing';
import { App, settings, toScreenshotUrl } from './index';

interface Controller {
  active: boolean;
  hidden: boolean;
  veiled: boolean;
  screenshotUrl: string;
}

const startUrl = 'asset://localhost/%2Ftmp%2Fscreenshot.png';
const freshUrl = /^asset:\/\/localhost\/%2Ftmp%2Fscreenshot\.png\?\d+$/;

let shell: FakeShell;
let pictures: ReturnType<typeof controlPictures>;
let frames: ReturnType<typeof controlFrames>;
let app: VueApp | undefined;

beforeEach(() => {
  setTransport((shell = new FakeShell()));
  frames = controlFrames();
  pictures = controlPictures();
  let clock = 1_700_000_000_000;
  vi.spyOn(Date, 'now').mockImplementation(() => (clock += 17));
});

afterEach(() => {
  vi.useRealTimers();
  app?.unmount();
  setTransport(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function start() {
  const root = document.body.appendChild(document.createElement('div'));
  app = createApp(App);
  const controller = app.mount(root) as unknown as Controller;
  await settle();
  return { controller, wrapper: root.firstElementChild as HTMLElement };
}

/** The background picture of the view's picture element. */
function picture(wrapper: HTMLElement): string {
  return wrapper.querySelector<HTMLElement>('.screen')!.style.backgroundImage;
}

/** Request names sent from now on. */
function recordFromHere(): () => string[] {
  const start = shell.requests.length;
  return () => shell.names.slice(start);
}

async function toggle() {
  window.__tessivar__!.emit({ event: 'global_shortcut', payload: settings.shortcut });
  await settle();
  // A toggle off waits for the veiled content to be drawn.
  for (let i = 0; i < 2; i++) {
    frames.run();
    await settle();
  }
}

const key = (type: string, key: string, code: string) =>
  window.dispatchEvent(new KeyboardEvent(type, { key, code }));

async function pressHold() {
  key('keydown', 'Shift', 'ShiftLeft');
  key('keydown', 'Control', 'ControlLeft');
  key('keydown', 'A', 'KeyA');
  await settle();
}

async function releaseHold() {
  key('keyup', 'A', 'KeyA');
  await settle();
}

describe('screenshot URLs', () => {
  it.each([
    ['C:\\Temp\\screenshot.png', 'asset://localhost/C%3A%2FTemp%2Fscreenshot.png'],
    [
      "C:\\Users\\O'Brien Zoë\\AppData\\Local\\Temp\\screenshot.png",
      "asset://localhost/C%3A%2FUsers%2FO'Brien%20Zo%C3%AB%2FAppData%2FLocal%2FTemp%2Fscreenshot.png",
    ],
    ['/tmp/a (1)/s.png', 'asset://localhost/%2Ftmp%2Fa%20(1)%2Fs.png'],
  ])('turns %s into %s', (path, url) => {
    expect(toScreenshotUrl(path)).toBe(url);
  });

  it('uses the WebView2 origin inside WebView2', () => {
    const channel = { postMessage() {}, addEventListener() {}, removeEventListener() {} };
    vi.stubGlobal('chrome', { webview: channel });
    setTransport(undefined);
    expect(toScreenshotUrl('C:\\Temp\\screenshot.png')).toBe(
      'http://asset.localhost/C%3A%2FTemp%2Fscreenshot.png',
    );
  });
});

describe('the lens controller', () => {
  it('registers the hotkey, sizes the window, then loads the start-up screenshot without a suffix', async () => {
    const { controller, wrapper } = await start();
    expect(shell.names).toEqual([
      'global_shortcut.register',
      'window.set_size',
      'get_screenshot_path',
    ]);
    expect(shell.argsOf('global_shortcut.register')).toEqual([{ shortcut: 'Ctrl+Alt+A' }]);
    expect(controller).toMatchObject({ active: false, hidden: false, screenshotUrl: startUrl });
    expect(wrapper.className).toBe('wrapper');
  });

  it('toggles on with the cursor request before the capture, then a fresh URL and a show request', async () => {
    const { controller } = await start();
    const sent = recordFromHere();
    await toggle();
    expect(sent().slice(0, 2)).toEqual(['get_mouse_location', 'update_screenshot']);
    expect(sent().indexOf('window.show')).toBeGreaterThan(1);
    expect(controller).toMatchObject({ active: true, hidden: false });
    expect(controller.screenshotUrl).toMatch(freshUrl);
  });

  it('toggles off with a hide request, and gives the next toggle on a new URL', async () => {
    const { controller } = await start();
    await toggle();
    const first = controller.screenshotUrl;
    const sent = recordFromHere();
    await toggle();
    expect(sent()).toContain('window.hide');
    expect(controller).toMatchObject({ active: false, hidden: false });
    await toggle();
    expect(controller.screenshotUrl).toMatch(freshUrl);
    expect(controller.screenshotUrl).not.toBe(first);
  });

  it('ignores a hold press while on, empties on release without hiding, and comes back only with the new screenshot', async () => {
    const { controller, wrapper } = await start();
    await toggle();
    const sent = recordFromHere();
    await pressHold();
    expect(sent()).toEqual([]);

    await releaseHold();
    expect(controller).toMatchObject({ active: false, hidden: true });
    expect(wrapper.classList.contains('hide')).toBe(true);
    expect(sent()).toEqual([]);

    shell.hold('update_screenshot');
    const url = controller.screenshotUrl;
    await pressHold();
    expect(sent().slice(0, 2)).toEqual(['get_mouse_location', 'update_screenshot']);
    expect(controller).toMatchObject({ active: true, hidden: true, screenshotUrl: url });

    shell.release('update_screenshot');
    await settle();
    expect(controller).toMatchObject({ active: true, hidden: false });
    expect(controller.screenshotUrl).toMatch(freshUrl);
    expect(controller.screenshotUrl).not.toBe(url);
    expect(sent()).not.toContain('window.show');
  });

  it('shows the fresh screenshot, inactive, when the hold is released during its capture', async () => {
    const { controller } = await start();
    shell.hold('update_screenshot');
    await pressHold();
    await releaseHold();
    expect(controller).toMatchObject({ active: false, hidden: true, screenshotUrl: startUrl });
    shell.release('update_screenshot');
    await settle();
    expect(controller).toMatchObject({ active: false, hidden: false });
    expect(controller.screenshotUrl).toMatch(freshUrl);
  });

  it('clears hidden before the capture when toggled on from the emptied lens, and shows the window', async () => {
    const { controller } = await start();
    await toggle();
    await pressHold();
    await releaseHold();
    shell.hold('update_screenshot');
    const sent = recordFromHere();
    await toggle();
    expect(controller).toMatchObject({ active: true, hidden: false });
    // The window is already shown: nothing to veil.
    expect(controller.veiled).toBe(false);
    shell.release('update_screenshot');
    await settle();
    expect(sent()).toContain('window.show');
  });

  it('shows the window at once, and its content only once the fresh picture is decoded', async () => {
    const { controller, wrapper } = await start();
    expect(wrapper.style.opacity).toBe('');
    expect(picture(wrapper)).toContain(startUrl);
    let picturesAtShow: string[] | undefined;
    shell.answer('window.show', () => void (picturesAtShow = [...pictures.urls]));
    pictures.hold();
    await toggle();
    // The window is asked for before the picture, so it does not wait behind it.
    expect(picturesAtShow).toEqual([]);
    expect(pictures.held).toEqual([controller.screenshotUrl]);
    expect(controller.screenshotUrl).toMatch(freshUrl);
    expect(shell.names).toContain('window.show');
    expect(wrapper.style.opacity).toBe('0');
    // The veiled view draws no picture, neither the previous one nor the
    // fresh one while it decodes.
    expect(picture(wrapper)).not.toContain('screenshot');
    await pictures.decode();
    expect(wrapper.style.opacity).toBe('');
    expect(picture(wrapper)).toContain(controller.screenshotUrl);
  });

  it('lets the previous picture go when a fresh one is asked for', async () => {
    const { controller } = await start();
    await toggle();
    const first = controller.screenshotUrl;
    await toggle();
    await toggle();
    expect(controller.screenshotUrl).not.toBe(first);
    expect(pictures.kept).toEqual([controller.screenshotUrl]);
  });

  it('shows the content when the fresh picture cannot be decoded', async () => {
    const { wrapper } = await start();
    pictures.hold();
    await toggle();
    await pictures.fail();
    expect(wrapper.style.opacity).toBe('');
  });

  it('veils the content and lets a frame draw it before hiding the window', async () => {
    const { wrapper } = await start();
    await toggle();
    window.__tessivar__!.emit({ event: 'global_shortcut', payload: settings.shortcut });
    await settle();
    expect(wrapper.style.opacity).toBe('0');
    expect(picture(wrapper)).not.toContain('screenshot');
    expect(shell.names).not.toContain('window.hide');
    frames.run();
    await settle();
    expect(shell.names).not.toContain('window.hide');
    frames.run();
    await settle();
    expect(shell.names.at(-1)).toBe('window.hide');
  });

  it('hides the window even when no frame comes', async () => {
    await start();
    await toggle();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    window.__tessivar__!.emit({ event: 'global_shortcut', payload: settings.shortcut });
    await vi.advanceTimersByTimeAsync(100);
    vi.useRealTimers();
    await settle();
    expect(shell.names.at(-1)).toBe('window.hide');
  });

  it('brings the emptied content back only once the fresh picture is decoded', async () => {
    const { controller, wrapper } = await start();
    await toggle();
    await pressHold();
    await releaseHold();
    pictures.hold();
    await pressHold();
    expect(pictures.held).toEqual([controller.screenshotUrl]);
    expect(controller).toMatchObject({ active: true, hidden: true });
    expect(wrapper.classList.contains('hide')).toBe(true);
    await pictures.decode();
    expect(controller).toMatchObject({ active: true, hidden: false });
    expect(wrapper.classList.contains('hide')).toBe(false);
  });

  it('sends no show request and keeps the URL when the capture fails', async () => {
    const failures = vi.spyOn(console, 'error').mockImplementation(() => {});
    shell.answer('update_screenshot', () => {
      throw 'capture failed';
    });
    const { controller } = await start();
    await toggle();
    expect(controller).toMatchObject({ active: true, screenshotUrl: startUrl });
    expect(shell.names).not.toContain('window.show');
    expect(failures).toHaveBeenCalledWith('capture failed');
  });

  describe('settles in the state of the last press while a capture is out', () => {
    const press = () =>
      window.__tessivar__!.emit({ event: 'global_shortcut', payload: settings.shortcut });

    /** Answers each capture as it comes and lets every press run to its end. */
    async function finish() {
      for (let round = 0; round < 20; round++) {
        if (shell.pendingCount('update_screenshot') > 0) shell.release('update_screenshot');
        frames.run();
        await settle();
      }
    }

    it.each([
      { from: 'hidden', presses: 2, last: 'window.hide' },
      { from: 'hidden', presses: 3, last: 'window.show' },
      { from: 'shown', presses: 2, last: 'window.show' },
    ])('from $from, $presses presses end with $last', async ({ from, presses, last }) => {
      const { controller, wrapper } = await start();
      if (from === 'shown') await toggle();
      shell.hold('update_screenshot');
      const sent = recordFromHere();
      for (let i = 0; i < presses; i++) press();
      await settle();
      const windowRequests = () =>
        sent().filter((name) => name === 'window.show' || name === 'window.hide');
      // The presses after the first wait: nothing overtakes a capture that is out.
      expect(shell.pendingCount('update_screenshot')).toBe(from === 'hidden' ? 1 : 0);
      expect(windowRequests()).toEqual([]);
      await finish();
      // One window request a press, in the order of the presses.
      const expected = Array.from({ length: presses }, (_, i) =>
        (i % 2 === 0) === (from === 'hidden') ? 'window.show' : 'window.hide',
      );
      expect(windowRequests()).toEqual(expected);
      expect(expected.at(-1)).toBe(last);
      const shown = last === 'window.show';
      expect(controller).toMatchObject({ active: shown, hidden: false, veiled: !shown });
      if (shown) expect(controller.screenshotUrl).toMatch(freshUrl);
      expect(wrapper.style.opacity).toBe(shown ? '' : '0');
    });
  });

  it('keeps the picture loadable for a path with an apostrophe, parentheses, spaces and non-ASCII letters', async () => {
    shell.answer(
      'get_screenshot_path',
      () => "C:\\Users\\O'Brien (Zoë)\\AppData\\Local\\Temp\\screenshot.png",
    );
    const { wrapper } = await start();
    const screen = wrapper.querySelector<HTMLElement>('.screen')!;
    expect(screen.style.backgroundImage).toBe(
      `url("asset://localhost/C%3A%2FUsers%2FO'Brien%20(Zo%C3%AB)%2FAppData%2FLocal%2FTemp%2Fscreenshot.png")`,
    );
  });
});
