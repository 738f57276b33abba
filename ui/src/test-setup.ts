import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// Waits end as soon as their condition holds; the longer limit only spares a loaded machine
// (several builds at once) failures that are no fault of the code.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  cleanup();
});
