@echo off
rem Shows the notes about Dicemere one screen at a time.
type readme.txt | more
