// Decodes a fresh screenshot before the lens comes into view. The view's
// background loads the same URL and finds the picture already decoded, so the
// first frame after a toggle is the fresh picture, not the previous one and
// not an empty lens while the web view decodes it.

// The latest picture stays referenced until the next one, so the web view
// cannot drop the loaded picture between its decoding and the background's
// request for the same URL.
const held = new Set<HTMLImageElement>();

/**
 * Resolves once the picture at `url` is decoded and ready to paint, or once it
 * has failed to load: a picture that cannot load leaves the lens empty, as it
 * always did, and must not keep it from showing.
 */
export async function pictureReady(url: string): Promise<void> {
  const image = new Image();
  // The previous picture is let go now, not when the garbage collector next
  // runs: until then the web view keeps it decoded (8 MB at 1920x1080).
  for (const previous of held) previous.removeAttribute('src');
  held.clear();
  held.add(image);
  image.src = url;
  try {
    await image.decode();
  } catch {
    // The background image fails the same way; nothing to add.
  }
}

/** Longest wait for a frame: a hidden page draws none. */
const frameWaitMs = 100;

/**
 * Resolves once the web view has drawn the page as it is now (two display
 * frames), or after a short while when no frame comes.
 */
export function paintedOrLate(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, frameWaitMs);
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        clearTimeout(timer);
        resolve();
      }),
    );
  });
}
