#pragma once

class Prompts;

// Opens "Gildora Pro - Handbuch.pdf" from the program's folder with the desktop;
// says so in German when the manual is not there.
void openManual(Prompts &prompts);
