// Warnings (and the news that something the user asked for is done) pop up at the bottom centre,
// clear of the buttons at the top right that raise them (Download, Visualize), and go by themselves
// after five seconds whether or not the window has the focus; a page that raises them places the
// container once.

import { Slide, toast, ToastContainer } from 'react-toastify/unstyled';
import 'react-toastify/ReactToastify.css';

const closeAfterMs = 5000;

export function WarningToastContainer() {
  return (
    <ToastContainer
      position="bottom-center"
      autoClose={closeAfterMs}
      pauseOnHover
      pauseOnFocusLoss={false}
      closeOnClick
      theme="colored"
      transition={Slide}
    />
  );
}

/** Shows `message` as a warning toast. */
export function showWarningToast(message: string): void {
  toast.warning(message);
}

/** Shows `message` as a toast that something finished well. */
export function showSuccessToast(message: string): void {
  toast.success(message);
}
