import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, onEvent, setTransport, type HostEvent, type Reply } from './index';
import { webview2Transport, type WebView2Channel } from './webview2';

type Listener = (event: { data: unknown }) => void;

// chrome.webview as the page sees it: posts are recorded, the test plays the host.
class StubChannel implements WebView2Channel {
  readonly posted: unknown[] = [];
  private readonly listeners = new Set<Listener>();
  postMessage(message: unknown): void {
    this.posted.push(structuredClone(message));
  }
  addEventListener(_: 'message', listener: Listener): void {
    this.listeners.add(listener);
  }
  removeEventListener(_: 'message', listener: Listener): void {
    this.listeners.delete(listener);
  }
  hostSends(data: unknown): void {
    for (const listener of [...this.listeners]) listener({ data });
  }
  get listening(): number {
    return this.listeners.size;
  }
}

const ok = (value: unknown): Reply => ({ ok: true, value });

afterEach(() => {
  setTransport(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the WebView2 transport', () => {
  it('posts each request with its own increasing id', () => {
    const channel = new StubChannel();
    const transport = webview2Transport(channel, () => {});
    void transport.post({ command: 'get_mouse_location', args: {} });
    void transport.post({ service: 'window', op: 'show', args: {} });
    expect(channel.posted).toEqual([
      { id: 1, request: { command: 'get_mouse_location', args: {} } },
      { id: 2, request: { service: 'window', op: 'show', args: {} } },
    ]);
  });

  it('settles replies by id, out of order, with events delivered in between', async () => {
    const channel = new StubChannel();
    const events: HostEvent[] = [];
    const transport = webview2Transport(channel, (event) => events.push(event));
    const settled: string[] = [];
    const first = transport.post({ command: 'update_screenshot', args: {} });
    const second = transport.post({ command: 'get_mouse_location', args: {} });
    void first.then(() => settled.push('first'));
    void second.then(() => settled.push('second'));

    channel.hostSends({ event: 'global_shortcut', payload: 'Ctrl+Alt+A' });
    channel.hostSends({ id: 2, reply: ok('12;34') });
    await expect(second).resolves.toEqual(ok('12;34'));
    expect(settled).toEqual(['second']);
    channel.hostSends({ event: 'other', payload: { n: 1 } });
    channel.hostSends({ id: 1, reply: { ok: false, error: 'no' } });
    await expect(first).resolves.toEqual({ ok: false, error: 'no' });
    expect(events).toEqual([
      { event: 'global_shortcut', payload: 'Ctrl+Alt+A' },
      { event: 'other', payload: { n: 1 } },
    ]);
  });

  it.each([
    ['an unknown id', { id: 99, reply: ok(1) }],
    ['a second reply to the same id', { id: 1, reply: ok('late') }],
    ['a message of no known shape', { hello: 1 }],
    ['text that is not JSON', 'not json'],
    ['null', null],
  ])('ignores %s', async (_, data) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const channel = new StubChannel();
    const deliver = vi.fn();
    const transport = webview2Transport(channel, deliver);
    const first = transport.post({ command: 'get_screenshot_path', args: {} });
    channel.hostSends({ id: 1, reply: ok('C:\\t\\s.png') });
    await expect(first).resolves.toEqual(ok('C:\\t\\s.png'));
    const second = transport.post({ command: 'get_screenshot_path', args: {} });
    channel.hostSends(data);
    channel.hostSends({ id: 2, reply: ok('again') });
    await expect(second).resolves.toEqual(ok('again'));
    expect(deliver).not.toHaveBeenCalled();
    expect(warn.mock.calls.length).toBe(typeof data === 'object' && data && 'id' in data ? 0 : 1);
  });

  it('reads a reply that arrives as JSON text', async () => {
    const channel = new StubChannel();
    const transport = webview2Transport(channel, () => {});
    const reply = transport.post({ command: 'get_mouse_location', args: {} });
    channel.hostSends(JSON.stringify({ id: 1, reply: ok('0;0') }));
    await expect(reply).resolves.toEqual(ok('0;0'));
  });

  it('rejects a request the channel refuses to post', async () => {
    const channel = new StubChannel();
    channel.postMessage = () => {
      throw new Error('detached');
    };
    const transport = webview2Transport(channel, () => {});
    await expect(transport.post({ command: 'get_mouse_location', args: {} })).rejects.toThrow(
      'detached',
    );
  });

  it('stops listening when stopped', () => {
    const channel = new StubChannel();
    webview2Transport(channel, () => {}).stop();
    expect(channel.listening).toBe(0);
  });

  it("is the shell client's channel when chrome.webview exists, and feeds its events", async () => {
    const channel = new StubChannel();
    vi.stubGlobal('chrome', { webview: channel });
    setTransport(undefined);
    const pressed = vi.fn();
    const stop = onEvent('global_shortcut', pressed);
    const path = invoke('get_screenshot_path');
    expect(channel.posted).toEqual([
      { id: 1, request: { command: 'get_screenshot_path', args: {} } },
    ]);
    channel.hostSends({ event: 'global_shortcut', payload: 'Ctrl+Alt+A' });
    channel.hostSends({ id: 1, reply: ok('C:\\Temp\\screenshot.png') });
    await expect(path).resolves.toBe('C:\\Temp\\screenshot.png');
    expect(pressed).toHaveBeenCalledWith('Ctrl+Alt+A');
    stop();
  });
});
