from velmora.cli import main_entry

main_entry()
