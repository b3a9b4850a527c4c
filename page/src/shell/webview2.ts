// WebView2: chrome.webview.postMessage carries no reply, so each request goes
// out as {id, request} and the host answers with a message {id, reply}. Host
// events come down the same channel as {event, payload}, in order with the
// replies.
import hostFacts from './hostFacts.json';
import type { HostEvent, Reply, Request, Transport } from './index';

export interface WebView2Channel {
  postMessage(message: unknown): void;
  addEventListener(type: 'message', listener: (event: { data: unknown }) => void): void;
  removeEventListener(type: 'message', listener: (event: { data: unknown }) => void): void;
}

interface WebView2Global {
  chrome?: { webview?: WebView2Channel };
}

/** The runtime's channel, present only inside WebView2. */
export function webview2Channel(): WebView2Channel | undefined {
  return (globalThis as WebView2Global).chrome?.webview;
}

export interface WebView2Transport extends Transport {
  /** Stops listening; requests still waiting stay unanswered. */
  stop(): void;
}

type Incoming = { id: number; reply: Reply } | HostEvent;

function parse(data: unknown): Incoming | undefined {
  let value = data;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch {
      return undefined;
    }
  }
  if (typeof value !== 'object' || value === null) return undefined;
  if ('id' in value && 'reply' in value && typeof value.id === 'number') return value as Incoming;
  if ('event' in value && typeof value.event === 'string') return value as Incoming;
  return undefined;
}

export function webview2Transport(
  channel: WebView2Channel,
  deliver: (event: HostEvent) => void,
): WebView2Transport {
  const waiting = new Map<number, (reply: Reply) => void>();
  let nextId = 1;

  const listener = (event: { data: unknown }) => {
    const message = parse(event.data);
    if (!message) {
      console.warn('tessivar: unrecognised message from the host', event.data);
      return;
    }
    if ('event' in message) {
      deliver(message);
      return;
    }
    // An id nobody waits for (answered twice, or not ours) changes nothing.
    const settle = waiting.get(message.id);
    waiting.delete(message.id);
    settle?.(message.reply);
  };
  channel.addEventListener('message', listener);

  return {
    localFileOrigin: hostFacts.webview2.localFileOrigin,
    post(request: Request): Promise<Reply> {
      const id = nextId++;
      return new Promise<Reply>((resolve) => {
        waiting.set(id, resolve);
        try {
          channel.postMessage({ id, request });
        } catch (error) {
          waiting.delete(id);
          throw error; // rejects this promise
        }
      });
    },
    stop() {
      channel.removeEventListener('message', listener);
    },
  };
}
