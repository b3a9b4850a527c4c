// WebKitGTK: the script message handler "tessivar" answers each message
// with a promise of the reply. Requests go as JSON text, and the host answers
// text with text: neither side converts objects inside the engine.
import hostFacts from './hostFacts.json';
import type { Reply, Request, Transport } from './index';

interface WebKitHandlers {
  webkit?: {
    messageHandlers?: { tessivar?: { postMessage(message: unknown): Promise<unknown> } };
  };
}

export function webkitTransport(): Transport {
  return {
    localFileOrigin: hostFacts.webkit.localFileOrigin,
    async post(message: Request): Promise<Reply> {
      const handler = (window as WebKitHandlers).webkit?.messageHandlers?.tessivar;
      if (!handler) throw new Error('the tessivar message handler is missing');
      const reply = await handler.postMessage(JSON.stringify(message));
      return (typeof reply === 'string' ? JSON.parse(reply) : reply) as Reply;
    },
  };
}
