/** Failures are never shown to the user; the page's console is their only trace. */
export function reportFailure(error: unknown): void {
  console.error(error);
}
