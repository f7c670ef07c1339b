#pragma once

class Prompts;
class QString;

// The project's web page as the build was told it (-DGILDORA_HOMEPAGE=...);
// empty when the project has none.
QString projectPage();

// "Gildora im Internet": opens the page in the desktop's browser; with no page
// the handbook is what there is to read, opened as "Hilfe aufrufen" opens it.
void openProjectPage(Prompts &prompts, const QString &page);
