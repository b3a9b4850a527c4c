import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeShell } from './fakeShell';
import {
  currentMonitor,
  hide,
  invoke,
  registerHotkey,
  setPosition,
  setSize,
  setTransport,
  show,
  type Reply,
} from './index';

let shell: FakeShell;
beforeEach(() => setTransport((shell = new FakeShell())));
afterEach(() => setTransport(undefined));

const emit = (event: string, payload: unknown) => window.__tessivar__!.emit({ event, payload });

describe('the shell client', () => {
  it('sends a command with empty args and resolves with its value', async () => {
    await expect(invoke('get_screenshot_path')).resolves.toBe('/tmp/screenshot.png');
    expect(shell.requests).toEqual([{ command: 'get_screenshot_path', args: {} }]);
  });

  it('rejects with the error value the host answers', async () => {
    await expect(invoke('nope')).rejects.toBe('command nope not found');
  });

  it.each([
    ['show', () => show(), { service: 'window', op: 'show', args: {} }],
    ['hide', () => hide(), { service: 'window', op: 'hide', args: {} }],
    [
      'setSize',
      () => setSize(384, 192),
      { service: 'window', op: 'set_size', args: { width: 384, height: 192 } },
    ],
    [
      'setPosition',
      () => setPosition(-442.5, 7),
      { service: 'window', op: 'set_position', args: { x: -442.5, y: 7 } },
    ],
  ])('sends %s as the window service request', async (_, call, request) => {
    await expect(call()).resolves.toBeNull();
    expect(shell.requests).toEqual([request]);
  });

  it.each([
    ['a position with NaN', () => setPosition(NaN, 0)],
    ['a size with NaN', () => setSize(256, NaN)],
    ['an infinite position', () => setPosition(0, Infinity)],
  ])('refuses %s without sending it', async (_, call) => {
    await expect(call()).rejects.toBeInstanceOf(RangeError);
    expect(shell.requests).toEqual([]);
  });

  it('reads the current monitor into camel case', async () => {
    const monitor = {
      name: 'DP-1',
      position: { x: 1920, y: 0 },
      size: { width: 2560, height: 1440 },
      scale_factor: 1.25,
    };
    shell.answer('window.current_monitor', () => monitor);
    await expect(currentMonitor()).resolves.toEqual({
      name: 'DP-1',
      position: { x: 1920, y: 0 },
      size: { width: 2560, height: 1440 },
      scaleFactor: 1.25,
    });
  });

  it('answers null when no monitor is found', async () => {
    await expect(currentMonitor()).resolves.toBeNull();
  });

  it('calls a hotkey handler once per press of its own shortcut until detached', async () => {
    const handler = vi.fn();
    const detach = await registerHotkey('Ctrl+Alt+A', handler);
    expect(shell.requests).toEqual([
      { service: 'global_shortcut', op: 'register', args: { shortcut: 'Ctrl+Alt+A' } },
    ]);
    emit('global_shortcut', 'Ctrl+Alt+A');
    emit('global_shortcut', 'Ctrl+Alt+B');
    emit('other', 'Ctrl+Alt+A');
    emit('global_shortcut', 'Ctrl+Alt+A');
    expect(handler.mock.calls).toEqual([['Ctrl+Alt+A'], ['Ctrl+Alt+A']]);
    detach();
    emit('global_shortcut', 'Ctrl+Alt+A');
    expect(handler).toHaveBeenCalledTimes(2);
  });

  it('drops the handler of a refused registration', async () => {
    shell.answer('global_shortcut.register', () => {
      throw 'shortcut taken';
    });
    const handler = vi.fn();
    await expect(registerHotkey('Ctrl+Alt+Q', handler)).rejects.toBe('shortcut taken');
    emit('global_shortcut', 'Ctrl+Alt+Q');
    expect(handler).not.toHaveBeenCalled();
  });

  it('posts to the WebKit message handler when no transport is set', async () => {
    setTransport(undefined);
    const replies = [JSON.stringify({ ok: true, value: '12;34' } satisfies Reply)];
    const postMessage = vi.fn(async () => replies.shift());
    vi.stubGlobal('webkit', { messageHandlers: { tessivar: { postMessage } } });
    try {
      await expect(invoke('get_mouse_location')).resolves.toBe('12;34');
      expect(postMessage).toHaveBeenCalledWith(
        JSON.stringify({ command: 'get_mouse_location', args: {} }),
      );
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('the fake host', () => {
  it.each([
    ['window', 'set_title'],
    ['window', 'create'],
    ['process', 'exit'],
    ['app', 'hide'],
  ])('refuses %s.%s as the host does', async (service, op) => {
    await expect(shell.post({ service, op, args: {} })).resolves.toEqual({
      ok: false,
      error: `not permitted: ${service}.${op}`,
    });
  });

  it('answers a service of the host table', async () => {
    await expect(shell.post({ service: 'app', op: 'version', args: {} })).resolves.toEqual({
      ok: true,
      value: null,
    });
  });
});
