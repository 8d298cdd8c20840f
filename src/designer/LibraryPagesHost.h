// What the designer's library pages of the settings ("Képek", "Szövegek") ask of the main window.
#pragma once

namespace tarvindo {

class IRecordEditor;
class TPictureList;

class ILibraryPagesHost {
 public:
  virtual ~ILibraryPagesHost() = default;
  // Posts WM_EnterDesign to the main window: the project is about to change.
  virtual void PostEnterDesign() = 0;
  // New, changed and deleted rows through the user.
  virtual IRecordEditor &RecordEditor() = 0;
  // The screens' picture cache (PictureList).
  virtual TPictureList &PictureList() = 0;
};

} // namespace tarvindo
