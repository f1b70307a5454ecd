#pragma once

namespace kn {

class TImageView;
class TPrintForm;

// Print Image: opens the print preview modally for the image the main window's preview shows,
// turned as it is shown. Nothing happens while the preview is empty or when the program has no
// print window.
void ShowPrintPreview(const TImageView& preview, TPrintForm* printForm);

}  // namespace kn
